// The archive beside the test on display: every test that is shown enters
// it, its markers with it. A failing archive is said, what it cannot take
// yet waits for it, and it stands in nothing's way.
#include "TestSession.h"

#include "ArchiveLocation.h"
#include "CampaignInputs.h"
#include "FileNames.h"
#include "Message.h"
#include "NativeFile.h"
#include "TestBody.h"
#include "TestFile.h"
#include "TestToJudge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {

// The session waits at most this long on an archive another program holds
// (a sync, an import); what it could not write then waits for a later try.
constexpr int kArchiveWaitMs = 1000;
// Tries again after 2 s, doubling up to once a minute.
constexpr int kFirstRetryMs = 2000;
constexpr int kLastRetryMs = 60000;

} // namespace

bool TestSession::OpenArchive(const QString& file) {
    if (file.isEmpty())
        return false; // no program folder: nothing is kept
    QString why;
    ArchiveOptions options;
    options.timeoutMs = kArchiveWaitMs;
    const auto location = ParseArchiveLocation(file, &why);
    if (location)
        archive_ = Archive::Open(*location, &why, nullptr, options);
    if (!archive_)
        SayTrouble(VisibleText(file) + QStringLiteral(": ") + why);
    else
        SayWell();
    return archive_ != nullptr;
}

QString TestSession::Trouble() const {
    if (archive_ && pending_.Empty() && pending_.Dropped() == 0)
        return {};
    QString said = QCoreApplication::translate("UMainArchive", "测试档案不可用：") + troubleWhy_;
    if (!pending_.Empty())
        said +=
            u'\n' + QCoreApplication::translate("UMainArchive", "%1 项修改等待写入，稍后自动重试")
                        .arg(pending_.Size());
    if (pending_.Dropped() > 0)
        said += u'\n' + QCoreApplication::translate("UMainArchive", "%1 项修改等待过多，已放弃")
                            .arg(pending_.Dropped());
    return said;
}

void TestSession::SayTrouble(const QString& why) {
    troubleWhy_ = why;
    emit trouble(Trouble());
}

void TestSession::SayWell() {
    if (archive_ && pending_.Empty())
        emit trouble({});
}

void TestSession::WritePending() {
    if (!archive_ || pending_.Empty()) {
        SayWell();
        return;
    }
    if (pending_.Flush(*archive_)) {
        retryWrites_->stop();
        retryMs_ = 0;
        SayWell();
        return;
    }
    SayTrouble(archive_->Error());
    retryMs_ = retryMs_ == 0 ? kFirstRetryMs : std::min(2 * retryMs_, kLastRetryMs);
    retryWrites_->start(retryMs_);
}

std::optional<Annotation> TestSession::ShownAnnotation() const {
    if (!archive_ || shownId_.isEmpty())
        return std::nullopt;
    return archive_->LatestAnnotation(shownId_);
}

void TestSession::ShowingArchived(const QString& id) {
    shownId_ = id;
    keptMarks_.clear();
    if (const auto kept = KeptMarkersOf(id))
        keptMarks_ = MarksText(kept->markers);
}

void TestSession::Keep(TestSource source, const QString& path, const QByteArray& bytes) {
    shownId_.clear();
    keptMarks_.clear();
    if (!archive_)
        return;
    const QByteArray test = bytes.isEmpty() ? EncodeTestFile(record_) : bytes;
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
        SayTrouble(added.why);
        if (!retryWrites_->isActive())
            retryWrites_->start(retryMs_ = kFirstRetryMs);
        break;
    case AddOutcome::Refused:
        SayTrouble(added.why);
        break;
    }
}

void TestSession::Saved(const QString& path) {
    // The saved bytes may name another test than the one opened (the panel's
    // texts went in): the markers on display go on with them.
    const QString before = shownId_;
    const bool carry = markersQuiet_->isActive() || !keptMarks_.isEmpty();
    KeepAllNow();
    Keep(TestSource::File, QFileInfo(path).absoluteFilePath(), {});
    if (carry && shownId_ != before)
        MarkersMoved(MarkerMove::Hand);
}

bool TestSession::ShowArchived(const QString& id) {
    if (!archive_)
        return false;
    KeepAllNow(); // what was moved on the test before belongs to it
    const auto bytes = archive_->Bytes(id);
    TestRecord read = record_;
    if (!bytes || !DecodeTestFile(*bytes, read)) {
        ShowMessage(QCoreApplication::translate("UMainArchive", "打开数据文件失败！"),
                    MsgIcon::Information);
        return false;
    }
    record_ = read;
    source_ = TestSource::File;
    Enter();
    ShowingArchived(id);
    emit testShown();
    UpdateBaseline();
    return true;
}

void TestSession::MarkersMoved(MarkerMove how) {
    if (shownId_.isEmpty())
        return;
    keepHow_ = how;
    markersQuiet_->start();
}

void TestSession::KeepMarkersNow() {
    if (!markersQuiet_->isActive())
        return;
    markersQuiet_->stop();
    StoreMarkers();
}

void TestSession::KeepAllNow() {
    if (markersQuiet_->isActive())
        KeepMarkersNow(); // writes what waits with them
    else
        WritePending();
}

void TestSession::StoreMarkers() {
    dragging_ = -1; // a second without a move ends a drag
    if (!archive_)
        return;
    if (!shownId_.isEmpty() && record_.HasData) {
        const TransitionMarkers& markers = markers_.Value();
        if (MarksText(markers) != keptMarks_) {
            keptMarks_ = MarksText(markers);
            pending_.SetMarkers(shownId_, markers, MarkerMoveName(keepHow_),
                                QDateTime::currentDateTimeUtc());
        }
    }
    // While the archive is in trouble its own timer tries: a pause in
    // dragging never waits on it.
    if (!retryWrites_->isActive())
        WritePending();
    else
        SayTrouble(troubleWhy_);
}

std::optional<std::array<bool, 3>> TestSession::RestoreKept() {
    if (!archive_ || shownId_.isEmpty() || !record_.HasData)
        return std::nullopt;
    const auto latest = KeptMarkersOf(shownId_);
    if (!latest)
        return std::nullopt;
    const TransitionMarkers before = markers_.Value();
    std::array<bool, 3> restored{};
    for (int p = 0; p < 3; ++p)
        // Markers out of order (a damaged or hand-made revision) are not shown.
        restored[p] = latest->kept[p] && markers_.Set(p, latest->markers.phase[p]);
    if (markers_.Value() != before)
        Remember(before);
    markersQuiet_->stop();
    markers_.SetHow(MarkerMove::Kept);
    keptMarks_ = MarksText(markers_.Value());
    Moved();
    return restored;
}

bool TestSession::KeptNotShown() const {
    return record_.HasData && !keptMarks_.isEmpty() && MarksText(markers_.Value()) != keptMarks_;
}

std::optional<MarkerRevision> TestSession::KeptMarkersOf(const QString& id) {
    if (!archive_)
        return std::nullopt;
    if (const auto waiting = pending_.MarkersOf(id))
        return MarkerRevision{{}, {}, *waiting, {true, true, true}};
    return archive_->LatestMarkers(id);
}

QList<TestToJudge> TestSession::ArchivedBaselines(const QString& device, const QString& place) {
    if (!archive_)
        return {};
    QList<TestToPrepare> found;
    const auto collect = [&found](TestToPrepare t) { return found << std::move(t), true; };
    // A read that failed is said, never taken for fewer baselines.
    if (!ReadArchivedTests(*archive_, BaselinesFilter(device, place), collect)) {
        SayTrouble(archive_->Error());
        return {};
    }
    return PrepareTests(found);
}
