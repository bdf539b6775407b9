// The test on display against a baseline test: drawn under it, aligned on
// t1, and judged against it.
#include "TestSession.h"

#include "CampaignInputs.h"
#include "Helpers.h"
#include "Message.h"
#include "TestFile.h"
#include "TestToJudge.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The first t1 of the phases holding a transition; nothing when none does.
std::optional<int> FirstT1(const TestToJudge& test) {
    std::optional<int> first;
    for (int p = 0; p < 3; ++p)
        if (test.found[p] && (!first || test.markers.phase[p][0] < *first))
            first = test.markers.phase[p][0];
    return first;
}

} // namespace

// Returns false without touching the comparison when there is no archive or no test on display.
// Setting baselineFromArchive_ keeps Comparing() true even when no baseline is found, so
// UpdateBaseline then shows that none exists instead of ending the comparison.
bool TestSession::CompareWithArchive() {
    if (!archive_ || !record_.HasData)
        return false;
    baselineFromArchive_ = true;
    const bool found = LookUpArchivedBaseline();
    UpdateBaseline();
    return found;
}

// Matches the archived baselines on the annotated device (empty when there is no annotation) and
// the record's place, restricted to the shown tap step and to the single newest entry. On any
// failure baseline_ is reset, which UpdateBaseline reports as a missing baseline.
bool TestSession::LookUpArchivedBaseline() {
    QString device;
    if (const auto note = ShownAnnotation())
        device = note->device;
    ArchiveFilter filter = BaselinesFilter(device, record_.strTestAdd.Text());
    filter.step = record_.params.iTestStep;
    filter.descending = true; // the newest first
    filter.limit = 1;
    const QList<ArchivedTest> found = archive_->List(filter);
    // Bytes are asked for only when the list is non-empty, so found[0] is read below only once a
    // matching entry exists.
    const auto bytes = found.isEmpty() ? std::nullopt : archive_->Bytes(found[0].id);
    auto record = std::make_shared<TestRecord>();
    if (!bytes || !DecodeTestFile(*bytes, *record)) {
        baseline_.reset();
        return false;
    }
    baseline_ = PrepareTest(record, found[0].id, found[0].file, found[0].markers, found[0].kept);
    baselineName_ = found[0].time;
    return true;
}

bool TestSession::CompareWithFile(const QString& path) {
    // Markers the archive keeps for the file's test replace those read from it. When nothing can
    // be read, the previous comparison is left as it was.
    QList<TestToPrepare> read = ReadTestsOf({path}, {}, nullptr);
    for (TestToPrepare& t : read)
        if (const auto kept = KeptMarkersOf(t.id)) {
            t.kept = kept->markers;
            t.keptPhases = kept->kept;
        }
    if (read.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UMainBaseline", "打开数据文件失败！"),
                    MsgIcon::Information);
        return false;
    }
    const TestToPrepare& t = read.front();
    // With baselineFromArchive_ false, this file's baseline stays in place when a test of another
    // tap step is shown.
    baselineFromArchive_ = false;
    baseline_ = PrepareTest(t.record, t.id, t.file, t.kept, t.keptPhases);
    baselineName_ = QFileInfo(path).fileName();
    UpdateBaseline();
    return true;
}

// Clearing both baseline_ and baselineFromArchive_ makes Comparing() false, so later
// UpdateBaseline calls return without touching view_.
void TestSession::EndComparison() {
    baseline_.reset();
    baselineFromArchive_ = false;
    view_ = {};
    emit baselineChanged();
}

void TestSession::UpdateBaseline() {
    // Returns without emitting anything, because nobody is comparing.
    if (!Comparing())
        return;
    view_ = {};
    // The view is emptied and announced, so whatever draws the baseline under the test drops it.
    if (!record_.HasData) {
        emit baselineChanged();
        return;
    }
    // Another tap step on display: the archive's baseline of that one.
    if (baselineFromArchive_ &&
        (!baseline_ || baseline_->record->params.iTestStep != record_.params.iTestStep) &&
        (!archive_ || !LookUpArchivedBaseline())) {
        // Reached when the archive baseline needed another lookup (none held, or a different step)
        // and there was no archive or the lookup failed. The lookup runs only when the step check
        // asks for it. The view has a verdict but no record to draw.
        view_.shown = true;
        view_.said = QCoreApplication::translate("UMainBaseline", "测试档案中没有 %1 的基准")
                         .arg(StepText(record_.params.iTestStep));
        emit baselineChanged();
        return;
    }
    // Judges a copy of the record with the current markers, so every marker move (Moved calls this
    // method) judges again.
    const TestToJudge shown =
        PrepareTest(std::make_shared<TestRecord>(record_), shownId_, {}, markers_.Value());
    const JudgeProfile profile;
    JudgedTest judged = JudgeTest(shown, profile);
    const JudgedTest base = JudgeTest(*baseline_, profile);
    // The shown test's own findings are dropped, so only findings against the baseline remain.
    judged.findings.clear();
    JudgeAgainstBaseline(judged, base, profile);

    const auto t1 = FirstT1(shown), baseT1 = FirstT1(*baseline_);
    view_.record = baseline_->record;
    // Moves the baseline so the first t1 values line up. For example, t1 405 against a baseline t1
    // of 398 gives a shift of 7; the shift is 0 when either test has no transition.
    view_.shift = t1 && baseT1 ? *t1 - *baseT1 : 0;

    // Short (phase and value), and in words.
    QStringList differs, texts;
    // Two findings on the same phase and value give one short entry but two texts.
    for (const Finding& f : judged.findings) {
        const QString what = QCoreApplication::translate("UMainBaseline", "%1相 %2")
                                 .arg(QChar(u'A' + f.phase))
                                 .arg(f.value);
        if (!differs.contains(what))
            differs << what;
        texts << f.text;
    }
    QString said =
        differs.isEmpty()
            ? QCoreApplication::translate("UMainBaseline", "与基准一致")
            : QCoreApplication::translate("UMainBaseline", "与基准不同：") + differs.join(u'、');
    // Puts the baseline's step in front of the verdict when it differs from the shown one, which
    // can happen with a file baseline.
    if (base.step != judged.step)
        said =
            QCoreApplication::translate("UMainBaseline", "基准为 %1，").arg(StepText(base.step)) +
            said;
    view_.shown = true;
    view_.said = said;
    view_.detail =
        QCoreApplication::translate("UMainBaseline", "基准：%1\n%2").arg(baselineName_, said) +
        (texts.isEmpty() ? QString() : u'\n' + texts.join(u'\n'));
    emit baselineChanged();
}
