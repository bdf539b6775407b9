// The archive beside the specified road, as the window shows it: its
// trouble in the status bar beside the link state, "测试档案" to find
// tests again, "恢复标记" for the markers kept for the test on display.
#include "UMain.h"

#include "Archive.h"
#include "ArchiveLocation.h"
#include "TestSession.h"
#include "UDataCenter.h"
#include "UDlgArchive.h"

#include <QCoreApplication>
#include <QLabel>

void TFrmMain::OpenArchive() {
    session_->OpenArchive(DefaultArchiveFile(programFolder_));
}

void TFrmMain::ShowArchiveTrouble(const QString& said) {
    if (said.isEmpty()) {
        LblArchive->clear();
        LblArchive->setToolTip({});
        LblArchive->hide();
        return;
    }
    LblArchive->setText(QCoreApplication::translate("UMainArchive", "测试档案不可用"));
    LblArchive->setToolTip(said);
    LblArchive->show();
}

bool TFrmMain::BtnRestoreMarkersClick() {
    const auto restored = session_->RestoreKept();
    StatusPanels[1]->setText(restored
                                 ? QCoreApplication::translate("UMainArchive", "已恢复标记")
                                 : QCoreApplication::translate("UMainArchive", "没有保存的标记"));
    return restored.has_value();
}

bool TFrmMain::OpenArchivedTest(const QString& id, bool withMarkers) {
    if (!session_->ShowArchived(id))
        return false;
    if (withMarkers || dc_.settings.restoreMarkers.value_or(false))
        BtnRestoreMarkersClick();
    return true;
}

void TFrmMain::BtnArchiveClick() {
    if (!session_->TestArchive() && !session_->OpenArchive(DefaultArchiveFile(programFolder_)))
        return; // it may be usable now; if not, the status bar says why
    if (!archiveWindow_) {
        archiveWindow_ = new TFrmArchive(
            *session_->TestArchive(),
            [this](const QString& id, bool marks) { OpenArchivedTest(id, marks); }, this);
        archiveWindow_->SetSummarise([this](const QStringList& ids) { SummariseArchived(ids); });
        archiveWindow_->SetSummariseFolder(
            [this](const QString& folder) { SummariseFolder(folder); });
        archiveWindow_->SetRestoreChoice(dc_.settings.restoreMarkers.value_or(false),
                                         [this](bool on) { dc_.settings.restoreMarkers = on; });
    } else {
        archiveWindow_->Refresh();
    }
    archiveWindow_->show();
    archiveWindow_->raise();
    archiveWindow_->activateWindow();
}

void TFrmMain::WithKeptMarkers(QList<TestToPrepare>& tests) {
    for (TestToPrepare& t : tests)
        if (const auto kept = session_->KeptMarkersOf(t.id)) {
            t.kept = kept->markers;
            t.keptPhases = kept->kept;
        }
}
