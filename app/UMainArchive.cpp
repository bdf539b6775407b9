// The archive beside the specified road: every test that enters is kept,
// its markers with it; "测试档案" finds them again. A failing archive is
// said in the status bar beside the link state, what it cannot take yet
// waits for it, and it stands in nothing's way.
#include "UMain.h"

#include "Archive.h"
#include "ArchiveLocation.h"
#include "ChartMath.h"
#include "FileNames.h"
#include "Message.h"
#include "NativeFile.h"
#include "TestBody.h"
#include "TestFile.h"
#include "TestToJudge.h"
#include "UDataCenter.h"
#include "UDlgArchive.h"
#include "WaveChart.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// The window waits at most this long on an archive another program holds
// (a sync, an import); what it could not write then waits for a later try.
constexpr int kArchiveWaitMs = 1000;
// Tries again after 2 s, doubling up to once a minute.
constexpr int kFirstRetryMs = 2000;
constexpr int kLastRetryMs = 60000;

} // namespace

void TFrmMain::OpenArchive() {
    if (!markersQuiet_) {
        markersQuiet_ = new QTimer(this);
        markersQuiet_->setSingleShot(true);
        markersQuiet_->setInterval(1000); // one revision per second of quiet
        connect(markersQuiet_, &QTimer::timeout, this, &TFrmMain::StoreMarkers);
        retryWrites_ = new QTimer(this);
        retryWrites_->setSingleShot(true);
        connect(retryWrites_, &QTimer::timeout, this, &TFrmMain::WritePending);
    }
    const QString file = DefaultArchiveFile(programFolder_);
    if (file.isEmpty())
        return; // no program folder: nothing is kept
    QString why;
    Archive::Options options;
    options.timeoutMs = kArchiveWaitMs;
    archive_ = Archive::Open(*ParseArchiveLocation(file), &why, nullptr, options);
    if (!archive_)
        ArchiveTrouble(VisibleText(file) + QStringLiteral(": ") + why);
    else
        ArchiveWell();
}

void TFrmMain::ArchiveTrouble(const QString& why) {
    troubleWhy_ = why;
    QString said = QCoreApplication::translate("UMainArchive", "测试档案不可用：") + why;
    if (!pending_.Empty())
        said +=
            u'\n' + QCoreApplication::translate("UMainArchive", "%1 项修改等待写入，稍后自动重试")
                        .arg(pending_.Size());
    if (pending_.Dropped() > 0)
        said += u'\n' + QCoreApplication::translate("UMainArchive", "%1 项修改等待过多，已放弃")
                            .arg(pending_.Dropped());
    LblArchive->setText(QCoreApplication::translate("UMainArchive", "测试档案不可用"));
    LblArchive->setToolTip(said);
    LblArchive->show();
}

void TFrmMain::ArchiveWell() {
    if (archive_ && pending_.Empty()) {
        LblArchive->clear();
        LblArchive->setToolTip({});
        LblArchive->hide();
    }
}

void TFrmMain::WritePending() {
    if (!archive_ || pending_.Empty()) {
        ArchiveWell();
        return;
    }
    if (pending_.Flush(*archive_)) {
        retryWrites_->stop();
        retryMs_ = 0;
        ArchiveWell();
        return;
    }
    ArchiveTrouble(archive_->Error());
    retryMs_ = retryMs_ == 0 ? kFirstRetryMs : std::min(2 * retryMs_, kLastRetryMs);
    retryWrites_->start(retryMs_);
}

void TFrmMain::ShowingArchived(const QString& id) {
    shownId_ = id;
    keptMarks_.clear();
    if (const auto kept = KeptMarkersOf(id))
        keptMarks_ = MarksText(kept->markers);
}

void TFrmMain::KeepShownTest(TestSource source, const QString& path, const QByteArray& bytes) {
    KeepAllNow(); // what was moved on the test before belongs to it; what waits goes first
    shownId_.clear();
    keptMarks_.clear();
    if (!archive_)
        return;
    const QByteArray test = bytes.isEmpty() ? EncodeTestFile(dc_.record) : bytes;
    // While the archive cannot be written the test waits with the rest,
    // and what is moved on it waits behind it.
    const AddResult added = pending_.Empty() ? archive_->Add(test, source, path)
                                             : AddResult{AddOutcome::Failed, {}, troubleWhy_};
    switch (added.outcome) {
    case AddOutcome::Added:
    case AddOutcome::AlreadyThere:
        ShowingArchived(added.id);
        break;
    case AddOutcome::Failed:
        pending_.AddTest(test, source, path, QDateTime::currentDateTimeUtc());
        ShowingArchived(TestId(test));
        ArchiveTrouble(added.why);
        if (!retryWrites_->isActive())
            retryWrites_->start(retryMs_ = kFirstRetryMs);
        break;
    case AddOutcome::Refused:
        ArchiveTrouble(added.why);
        break;
    }
}

void TFrmMain::MarkersMoved(const QString& how) {
    if (shownId_.isEmpty())
        return;
    markersHow_ = how;
    markersQuiet_->start();
}

void TFrmMain::KeepMarkersNow() {
    if (!markersQuiet_ || !markersQuiet_->isActive())
        return;
    markersQuiet_->stop();
    StoreMarkers();
}

void TFrmMain::KeepAllNow() {
    if (markersQuiet_ && markersQuiet_->isActive())
        KeepMarkersNow(); // writes what waits with them
    else
        WritePending();
}

void TFrmMain::StoreMarkers() {
    if (!archive_)
        return;
    if (!shownId_.isEmpty() && dc_.record.HasData) {
        const TransitionMarkers markers = ChartA->Markers();
        if (MarksText(markers) != keptMarks_) {
            keptMarks_ = MarksText(markers);
            pending_.SetMarkers(shownId_, markers, markersHow_, QDateTime::currentDateTimeUtc());
        }
    }
    // While the archive is in trouble its own timer tries: a pause in
    // dragging never waits on it.
    if (!retryWrites_->isActive())
        WritePending();
    else
        ArchiveTrouble(troubleWhy_);
}

bool TFrmMain::BtnRestoreMarkersClick() {
    if (!archive_ || shownId_.isEmpty() || !dc_.record.HasData) {
        StatusPanels[1]->setText(QCoreApplication::translate("UMainArchive", "没有保存的标记"));
        return false;
    }
    const auto latest = KeptMarkersOf(shownId_);
    if (!latest) {
        StatusPanels[1]->setText(QCoreApplication::translate("UMainArchive", "没有保存的标记"));
        return false;
    }
    const auto drawn = DrawnPhases(dc_.record.params.iSwitchType, dc_.record.params.iTestMode);
    for (int p = 0; p < 3; ++p)
        if (drawn[p] && latest->kept[p])
            // From the last marker down: each stays within its neighbours.
            for (int pass = 0; pass < 2; ++pass)
                for (int j = 4; j >= 1; --j)
                    ChartA->PlaceMarker(MarkerNumber(kPhaseA + p, j),
                                        latest->markers.phase[p][j - 1]);
    markersQuiet_->stop();
    keptMarks_ = MarksText(ChartA->Markers());
    ShowResults();
    StatusPanels[1]->setText(QCoreApplication::translate("UMainArchive", "已恢复标记"));
    return true;
}

bool TFrmMain::OpenArchivedTest(const QString& id, bool withMarkers) {
    if (!archive_)
        return false;
    KeepAllNow(); // what was moved on the test before belongs to it
    const auto bytes = archive_->Bytes(id);
    if (!bytes || !DecodeTestFile(*bytes, dc_.record)) {
        ShowMessage(QCoreApplication::translate("UMainArchive", "打开数据文件失败！"),
                    MsgIcon::Information);
        return false;
    }
    ShowOpenedRecord();
    ShowingArchived(id);
    if (withMarkers || dc_.settings.restoreMarkers.value_or(false))
        BtnRestoreMarkersClick();
    return true;
}

void TFrmMain::BtnArchiveClick() {
    if (!archive_) {
        OpenArchive(); // it may be usable now
        if (!archive_)
            return;
    }
    if (!archiveWindow_) {
        archiveWindow_ = new TFrmArchive(
            *archive_, [this](const QString& id, bool marks) { OpenArchivedTest(id, marks); },
            this);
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

std::optional<MarkerRevision> TFrmMain::KeptMarkersOf(const QString& id) {
    if (!archive_)
        return std::nullopt;
    if (const auto waiting = pending_.MarkersOf(id))
        return MarkerRevision{{}, {}, *waiting, {true, true, true}};
    return archive_->LatestMarkers(id);
}

void TFrmMain::WithKeptMarkers(QList<TestToPrepare>& tests) {
    for (TestToPrepare& t : tests)
        if (const auto kept = KeptMarkersOf(t.id)) {
            t.kept = kept->markers;
            t.keptPhases = kept->kept;
        }
}
