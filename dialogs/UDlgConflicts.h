#pragma once

#include "ArchiveModel.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QVBoxLayout;

// "解决冲突": each field of a test that holds different values made apart,
// with those values (what, how the markers were set, when, in which
// archive); the engineer picks the one that stands, field by field.
class TFrmConflicts : public QDialog {
    Q_OBJECT
public:
    // `test` names the test in the window's heading.
    TFrmConflicts(Archive& archive, ConflictPicks picks, const QString& test,
                  QWidget* parent = nullptr);

    const ConflictPicks& Picks() const { return picks_; }
    // Settles what is picked and closes; a failure is said and the window
    // stays, showing the conflicts as they are now.
    bool BtnOkClick();

    // One button per value, field by field in the order of Picks().Fields().
    QList<QList<QRadioButton*>> Choices;
    QPushButton *BtnOk, *BtnCancel;

private:
    void Fill();

    Archive& archive_;
    ConflictPicks picks_;
    QWidget* fields_ = nullptr;
    QVBoxLayout* layout_;
};
