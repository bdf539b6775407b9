/*
 * Loads a campaign from the archive, judges the tests standing on its taps, and writes back what
 * changes. Open rebuilds the setup and profile from the stored fields and replays the stored
 * tests, oldest first, onto a fresh plan. It then judges the standing tests and the tap changer's
 * baselines. Take and Rejudge each change one test. After either, JudgeAll judges the whole
 * campaign again and sets each tap's verdict, and KeepVerdicts writes only the verdicts that
 * differ from kept_. A failure returns false, -1 or null, with a reason in why.
 */
#include "CampaignWork.h"

#include "CampaignInputs.h"
#include "Helpers.h"

#include <QSet>

namespace {

// Gives the archive's location, then its error text. This is the reason given for every archive
// failure in this file.
QString Said(Archive& archive) {
    return archive.Location().Shown() + QStringLiteral(": ") + archive.Error();
}

bool Failed(Archive& archive, QString* why) {
    if (why)
        *why = Said(archive);
    return false;
}

} // namespace

// These keys are the ones SetupOf reads back. The taps go in as "from-to", so ParseTapRange
// accepts them: from 3 to 7 becomes "3-7".
QMap<QString, QString> CampaignFieldsOf(const CampaignSetup& setup) {
    return {
        {QStringLiteral("device"), setup.device},
        {QStringLiteral("place"), setup.place},
        {QStringLiteral("serial"), setup.serial},
        {QStringLiteral("maker"), setup.maker},
        {QStringLiteral("note"), setup.note},
        {QStringLiteral("user"), setup.user},
        {QStringLiteral("report"), setup.report},
        {QStringLiteral("taps"), QStringLiteral("%1-%2").arg(setup.from).arg(setup.to)},
        {QStringLiteral("order"), CampaignOrderName(setup.order)},
        {QStringLiteral("profile"), setup.profile},
    };
}

std::optional<CampaignSetup> SetupOf(const ArchivedCampaign& campaign, QString* why) {
    CampaignSetup setup;
    setup.device = campaign.Field("device");
    setup.place = campaign.Field("place");
    setup.serial = campaign.Field("serial");
    setup.maker = campaign.Field("maker");
    setup.note = campaign.Field("note");
    setup.user = campaign.Field("user");
    setup.report = campaign.Field("report");
    setup.profile = campaign.Field("profile");
    const auto range = ParseTapRange(campaign.Field("taps"));
    const auto order = ParseCampaignOrder(campaign.Field("order"));
    // The text fields are taken as they stand. Only the range and the order can fail, for example
    // taps stored as "9-2" or an order name that is not in the table.
    if (!range || !order) {
        if (why)
            *why = QStringLiteral("campaign %1 holds taps \"%2\" in order \"%3\", which this "
                                  "program cannot walk")
                       .arg(campaign.id, campaign.Field("taps"), campaign.Field("order"));
        return std::nullopt;
    }
    std::tie(setup.from, setup.to) = *range;
    setup.order = *order;
    return setup;
}

std::optional<JudgeProfile> ProfileOf(const CampaignSetup& setup, QString* why) {
    // An empty profile text gives the default JudgeProfile. A text that does not parse gives
    // nothing, with the parser's fault in why.
    if (setup.profile.isEmpty())
        return JudgeProfile();
    QString fault;
    auto profile = ParseJudgeProfile(setup.profile.toUtf8(), &fault);
    if (!profile && why)
        *why = QStringLiteral("the campaign's profile: ") + fault;
    return profile;
}

std::unique_ptr<CampaignWork> CampaignWork::Open(Archive& archive, const QString& id,
                                                 QString* why) {
    const auto stored = archive.Campaign(id);
    // An unknown id or an unreadable archive both end here, with the archive's error text as the
    // reason.
    if (!stored)
        return Failed(archive, why), nullptr;
    // The work object exists before the setup is parsed. Each early return after this frees it
    // through the unique_ptr.
    std::unique_ptr<CampaignWork> work(new CampaignWork());
    const auto setup = SetupOf(*stored, why);
    if (!setup)
        return nullptr;
    const auto profile = ProfileOf(*setup, why);
    if (!profile)
        return nullptr;
    work->id_ = stored->id;
    work->state_ = stored->Field("state");
    work->setup_ = *setup;
    work->profile_ = *profile;
    work->progress_ = CampaignProgress(PlanTaps(setup->from, setup->to, setup->order));
    // Each field whose name is kCampaignVerdictField followed by a step number fills kept_ at that
    // step. KeepVerdicts compares against kept_, so verdicts the archive already holds are not
    // written again. A stored test whose step is not in the plan gets tap -1 from TapOfStep, and
    // Repeat ignores it.
    for (auto it = stored->fields.begin(); it != stored->fields.end(); ++it)
        if (it.key().startsWith(QLatin1String(kCampaignVerdictField)))
            work->kept_[it.key().mid(qsizetype(qstrlen(kCampaignVerdictField))).toInt()] =
                it.value();
    // Oldest first, so each repeat stands in the place of the test before it.
    for (const CampaignTest& t : stored->tests)
        work->progress_.Repeat(work->TapOfStep(t.step), t.test, Verdict::Unknown);

    // ours gathers every id on any tap, earlier repeats included, so none of them is taken as a
    // baseline below. standing gathers only the last id of each tap, and only those are judged.
    QSet<QString> ours;
    ArchiveFilter standing;
    for (const CampaignTap& tap : work->Taps()) {
        ours.unite(QSet<QString>(tap.tests.begin(), tap.tests.end()));
        if (!tap.tests.isEmpty())
            standing.ids << tap.tests.last();
    }
    QList<TestToPrepare> read;
    // Each test read is kept, and the lambda returns true so the reading goes on.
    const auto take = [&](TestToPrepare test) {
        read << std::move(test);
        return true;
    };
    // When no tap has a test, the read is skipped.
    if (!standing.ids.isEmpty() && !ReadArchivedTests(archive, standing, take))
        return Failed(archive, why), nullptr;
    // Each standing test is judged on its own and kept in judged_ under its id.
    for (const TestToJudge& test : PrepareTests(read))
        work->judged_[test.id] = JudgeTest(test, work->profile_);
    // The tap changer's fingerprints, its own tests aside.
    read.clear();
    // If the baselines cannot be read, the whole Open fails, rather than judging against fewer
    // baselines.
    if (!ReadArchivedTests(archive, BaselinesFilter(setup->device, setup->place), take))
        return Failed(archive, why), nullptr;
    for (const TestToJudge& test : PrepareTests(read))
        if (!ours.contains(test.id))
            work->baselines_ << JudgeTest(test, work->profile_);
    work->JudgeAll();
    return work;
}

// Gives the index of the first tap planned for this step, or -1 when the plan has none.
int CampaignWork::TapOfStep(int step) const {
    for (int i = 0; i < Taps().size(); ++i)
        if (Taps()[i].planned.step == step)
            return i;
    return -1;
}

const JudgedTest* CampaignWork::Judged(int tap) const {
    if (tap < 0 || tap >= Taps().size() || Taps()[tap].tests.isEmpty())
        return nullptr;
    // Only the standing (last) id is looked up, and it is looked up in the campaign judgement, not
    // in judged_. Its findings therefore include the comparison with the other taps and the
    // baselines. A test that the judgement left out gives nullptr.
    const auto it = inJudgement_.find(Taps()[tap].tests.last());
    return it == inJudgement_.end() ? nullptr : &judgement_.tests[it->second];
}

void CampaignWork::JudgeAll() {
    QList<JudgedTest> standing;
    // A standing id with no entry in judged_ is left out of the judgement, and its tap falls back
    // to Unknown below.
    for (const CampaignTap& tap : Taps())
        if (!tap.tests.isEmpty())
            if (const auto it = judged_.find(tap.tests.last()); it != judged_.end())
                standing << it->second;
    judgement_ = JudgeCampaignOf(standing, profile_, baselines_);
    // The index is rebuilt whenever judgement_ is replaced, because the old indices point into the
    // old list.
    inJudgement_.clear();
    for (int i = 0; i < judgement_.tests.size(); ++i)
        inJudgement_[judgement_.tests[i].id] = i;
    // This must come after the index is rebuilt, because Judged reads inJudgement_.
    for (int i = 0; i < Taps().size(); ++i) {
        const JudgedTest* judged = Judged(i);
        progress_.SetVerdict(i, judged ? judged->verdict : Verdict::Unknown);
    }
}

// Taps with no test are never written. All the differences go to the archive in one ReviseCampaign
// call. kept_ changes only after that call succeeds, so a failed write is tried again on the next
// call.
bool CampaignWork::KeepVerdicts(Archive& archive, QString* why) {
    QMap<QString, QString> changed;
    for (const CampaignTap& tap : Taps()) {
        if (tap.tests.isEmpty())
            continue;
        const QString verdict = VerdictName(tap.verdict);
        if (kept_.value(tap.planned.step) != verdict)
            changed[QLatin1String(kCampaignVerdictField) + QString::number(tap.planned.step)] =
                verdict;
    }
    if (changed.isEmpty())
        return true;
    if (!archive.ReviseCampaign(id_, changed))
        return Failed(archive, why);
    for (auto it = changed.begin(); it != changed.end(); ++it)
        kept_[it.key().mid(qsizetype(qstrlen(kCampaignVerdictField))).toInt()] = it.value();
    return true;
}

int CampaignWork::Take(Archive& archive, const TestToJudge& test, int tap, QString* why) {
    // A test with no record gets step -1. Planned steps are never negative, so it fails below with
    // "no tap".
    const int step = test.record ? test.record->params.iTestStep : -1;
    if (tap < 0) {
        // With tap -1, the loop stops at the first tap of the step that has no test. If every tap
        // of the step has a test, it ends on the last one, which gets a repeat.
        for (int i = 0; i < Taps().size(); ++i)
            if (Taps()[i].planned.step == step) {
                tap = i;
                if (Taps()[i].tests.isEmpty())
                    break;
            }
    }
    if (tap < 0 || tap >= Taps().size()) {
        if (why)
            *why = QStringLiteral("the campaign has no tap %1").arg(StepText(step));
        return -1;
    }
    // A given tap must be planned for the test's step: a test of step 5 cannot go on a tap planned
    // for step 4.
    if (Taps()[tap].planned.step != step) {
        if (why)
            *why = QStringLiteral("a test of %1 cannot stand for tap %2")
                       .arg(StepText(step), Taps()[tap].planned.text);
        return -1;
    }
    AnnotationChange note;
    note.device = setup_.device;
    note.report = setup_.report;
    const int at = Taps()[tap].planned.step;
    // The archive is written before memory is changed, so a failure here leaves progress_ and
    // judged_ as they were.
    if (!archive.Annotate(test.id, note) || !archive.PlaceInCampaign(id_, at, test.id))
        return Failed(archive, why), -1;
    // The Unknown verdict lasts only until JudgeAll sets the tap's real verdict.
    progress_.Repeat(tap, test.id, Verdict::Unknown);
    judged_[test.id] = JudgeTest(test, profile_);
    JudgeAll();
    // If the verdicts cannot be written, -1 and the reason come back, even though the test already
    // stands on the tap in memory and in the archive.
    return KeepVerdicts(archive, why) ? tap : -1;
}

bool CampaignWork::Rejudge(Archive& archive, const TestToJudge& test, QString* why) {
    const auto it = judged_.find(test.id);
    // Any id not in judged_ returns true and changes nothing.
    if (it == judged_.end())
        return true; // not one of ours
    it->second = JudgeTest(test, profile_);
    JudgeAll();
    return KeepVerdicts(archive, why);
}

bool CampaignWork::SetState(Archive& archive, const QString& state, QString* why) {
    if (!archive.ReviseCampaign(id_, {{QStringLiteral("state"), state}}))
        return Failed(archive, why);
    // state_ changes only after the archive has taken the new state.
    state_ = state;
    return true;
}
