#pragma once

#include "CampaignDesk.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// "测试任务": a campaign's taps in a table that fills row by row as the
// captures arrive (T and R1/R2 per phase, the verdict in colour, the finding
// in words), the tap under test highlighted; a new campaign, one to resume,
// a repeat of a tap that did not pass or the next one, the test on display
// put on its tap, and "完成" for the summary. A double click shows a tap's test.
class TFrmCampaign : public QDialog {
    Q_OBJECT
public:
    TFrmCampaign(CampaignDesk& desk, QWidget* parent = nullptr);

    void BtnNewClick();
    void BtnOpenClick();
    // The summary of the campaign (the window's).
    std::function<void(const CampaignWork& work)> summarise;
    // Shows a test of the archive in the main window.
    std::function<void(const QString& id)> open;

    QLabel *LblCampaign, *LblNext;
    QPushButton *BtnNew, *BtnOpen, *BtnRepeat, *BtnNext, *BtnPlace, *BtnFinish;
    QTableWidget* Grid;

private:
    void Fill();

    CampaignDesk& desk_;
};
