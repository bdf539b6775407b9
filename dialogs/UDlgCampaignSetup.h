#pragma once

#include "CampaignWork.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// "新建测试任务": the tap changer a campaign tests, who tests it, the report
// number, the taps and their order, and a profile file; opened with the last
// campaign's fields.
class TFrmCampaignSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCampaignSetup(const CampaignSetup& defaults, QWidget* parent = nullptr);

    // The fields as entered; false, after saying why, when one is missing or
    // the profile cannot be read.
    bool Take(CampaignSetup& setup);

    QLineEdit *EdtDevice, *EdtPlace, *EdtSerial, *EdtMaker, *EdtNote, *EdtUser, *EdtReport,
        *EdtProfile;
    QSpinBox *SpnFrom, *SpnTo;
    QComboBox* CbOrder;

private:
    QString profile_; // of the defaults, when no file is chosen
};
