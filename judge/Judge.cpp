/*
 * Judges the transition tests of a campaign of taps and puts each finding into words. JudgeTest
 * turns one test's markers into times in ms and resistances in ohms, looks for an interrupted
 * current and checks the maker's limits from the profile. JudgeCampaignOf then compares the tests
 * of each direction with their medians, and each test with a baseline of the same step, before
 * settling every verdict and the campaign's. Findings are only ever appended, so the verdict is
 * settled again after each stage.
 */
#include "Judge.h"

#include "Helpers.h"

#include <QCoreApplication>
#include <QTranslator>
#include <algorithm>
#include <cmath>

namespace {

// A raw sample at this value counts as an open circuit and is reported as 655.35 Ω after the
// division by 100.
constexpr int kFullScale = 65535;
constexpr int kMargin = 10; // samples: 1 ms either side of the transition

const char* const kPhaseNames[] = {"A", "B", "C"};
const char* const kTimeNames[] = {"T1", "T2", "T3", "T"};

double TimeOf(const PhaseValues& p, int i) {
    return i == 0 ? p.T1 : i == 1 ? p.T2 : i == 2 ? p.T3 : p.T;
}

double ResistanceOf(const PhaseValues& p, int i) {
    return i == 0 ? p.R1 : p.R2;
}

// Sorts its own copy. An even count gives the mean of the two middle values, so {2, 4, 6, 8} gives
// 5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString Number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// The median of the samples a..b of a phase (both included): a stage's
// level, which a spike in it does not lift.
double Level(const TestRecord& record, int phase, int a, int b) {
    // An empty range, as when two markers coincide, gives a level of 0, which never raises
    // largest.
    if (b < a)
        return 0;
    std::vector<int> samples;
    for (int i = a; i <= b; ++i)
        samples.push_back(record.SampleAt(phase, i));
    // nth_element only partly orders the samples; with an even count it picks the upper of the two
    // middle ones.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Each arg() fills the lowest-numbered marker left in the pattern, so args are taken in the order
// %1, %2 and so on.
QString Filled(QString pattern, const QStringList& args) {
    for (const QString& arg : args)
        pattern = pattern.arg(arg);
    return pattern;
}

// A finding, in words of the program's language; its pattern and what fills
// it are kept for words of another.
void Add(JudgedTest& test, const QString& rule, int phase, const QString& value, double measured,
         double reference, double limit, const char* words, QStringList args) {
    // words is the untranslated pattern, kept with its args so that FindingText can fill it again
    // for another translator.
    Finding finding;
    finding.rule = rule;
    finding.phase = phase;
    finding.value = value;
    finding.measured = measured;
    finding.reference = reference;
    finding.limit = limit;
    finding.words = words;
    finding.args = std::move(args);
    finding.text = FindingText(finding);
    test.findings.append(std::move(finding));
}

// The current path must never open: a sample at the tester's full scale, or
// far above every level of the transition.
void CheckInterruption(JudgedTest& judged, const TestRecord& record) {
    for (int p = 0; p < 3; ++p) {
        const PhaseValues& v = judged.phases[p];
        if (!v.drawn)
            continue;
        // The record numbers its phases 1 to 3, while judged.phases is indexed from 0.
        const int phase = p + 1;
        int from = 1, to = kSampleCount;
        double largest = -1;
        // With markers, only the transition and 1 ms either side of it are scanned. largest is the
        // highest median over five stages: before t[0], each span between markers, and after t[3],
        // with the outer stages at most 2 ms wide.
        if (v.found) {
            from = std::max(1, v.t[0] - kMargin);
            to = std::min(kSampleCount, v.t[3] + kMargin);
            const int edges[] = {
                std::max(1, v.t[0] - 2 * kMargin),           v.t[0], v.t[1], v.t[2], v.t[3],
                std::min(kSampleCount, v.t[3] + 2 * kMargin)};
            for (int s = 0; s < 5; ++s)
                largest = std::max(largest, Level(record, phase, edges[s], edges[s + 1] - 1));
        }
        // Without markers, largest stays -1, so the whole record is scanned and only a full-scale
        // sample counts. With markers, a largest of 250 (2.50 Ω) gives a limit of 1250, so a
        // sample of 1300 is an interruption.
        for (int i = from; i <= to; ++i) {
            const int sample = record.SampleAt(phase, i);
            const bool open = sample >= kFullScale || (largest > 0 && sample > 5 * largest);
            if (!open)
                continue;
            Add(judged, QStringLiteral("interruption"), p, QStringLiteral("sample"), sample / 100.0,
                largest > 0 ? largest / 100.0 : 0,
                sample >= kFullScale ? 655.35 : 5 * largest / 100.0,
                QT_TRANSLATE_NOOP("Judge", "%1相：%2 ms 处电流中断（%3 Ω）"),
                {QLatin1String(kPhaseNames[p]), Number(i / 10.0, 1), Number(sample / 100.0, 2)});
            // Only the first open sample of a phase is reported.
            break;
        }
    }
}

void CheckMaker(JudgedTest& judged, const JudgeProfile& profile) {
    for (int p = 0; p < 3; ++p) {
        const PhaseValues& v = judged.phases[p];
        if (!v.drawn || !v.found)
            continue;
        for (int i = 0; i < 4; ++i) {
            const double value = TimeOf(v, i);
            const auto& low = profile.timeMin[i];
            const auto& high = profile.timeMax[i];
            // Either bound may be absent. The reference and limit recorded are the bound that was
            // crossed, and an absent bound reads "0" or "—" in the text.
            if ((low && value < *low) || (high && value > *high))
                Add(judged, QStringLiteral("time"), p, QLatin1String(kTimeNames[i]), value,
                    low && value < *low ? *low : *high, low && value < *low ? *low : *high,
                    QT_TRANSLATE_NOOP("Judge", "%1相：%2 = %3 ms，超出厂家规定的 %4 至 %5 ms"),
                    {QLatin1String(kPhaseNames[p]), QLatin1String(kTimeNames[i]), Number(value, 1),
                     low ? Number(*low, 1) : QStringLiteral("0"),
                     high ? Number(*high, 1) : QStringLiteral("—")});
        }
        for (int i = 0; i < 2; ++i) {
            const auto& plate = profile.nameplate[i];
            const double value = ResistanceOf(v, i);
            // The nameplate tolerance is relative: a plate of 5.00 Ω with tolerance 0.1 allows
            // 0.50 Ω, so an R1 of 5.60 Ω is reported.
            if (plate && std::abs(value - *plate) > profile.resistanceTolerance * *plate)
                Add(judged, QStringLiteral("resistance"), p, QStringLiteral("R%1").arg(i + 1),
                    value, *plate, profile.resistanceTolerance * *plate,
                    QT_TRANSLATE_NOOP("Judge", "%1相：R%2 = %3 Ω，与铭牌值 %4 Ω 相差超过 %5%"),
                    {QLatin1String(kPhaseNames[p]), QString::number(i + 1), Number(value, 2),
                     Number(*plate, 2), Number(profile.resistanceTolerance * 100, 0)});
        }
    }
    // This sync limit is absolute, in ms. Without it, JudgeCampaignOf derives a limit from the
    // campaign instead.
    if (profile.syncLimitMs && judged.t1SpreadMs > *profile.syncLimitMs)
        Add(judged, QStringLiteral("sync"), -1, QStringLiteral("t1 spread"), judged.t1SpreadMs,
            *profile.syncLimitMs, *profile.syncLimitMs,
            QT_TRANSLATE_NOOP("Judge", "三相起始时刻相差 %1 ms，超过厂家规定的 %2 ms"),
            {Number(judged.t1SpreadMs, 1), Number(*profile.syncLimitMs, 1)});
}

// The verdict is Pass without findings and Fail when any finding has a rule other than "markers".
// It is Unknown when the only findings are of transitions not found.
void Settle(JudgedTest& judged) {
    judged.verdict = Verdict::Pass;
    for (const Finding& f : judged.findings)
        if (f.rule != u"markers") {
            judged.verdict = Verdict::Fail;
            return;
        }
    if (!judged.findings.isEmpty())
        judged.verdict = Verdict::Unknown;
}

// A difference beyond the tolerance of `reference`, never below the floor.
bool Beyond(double value, double reference, double tolerance, double floor, double* limit) {
    *limit = std::max(tolerance * std::abs(reference), floor);
    // The limit is max(tolerance × |reference|, floor). A median T of 40 ms with tolerance 0.1 and
    // a floor of 2 ms gives 4 ms, so 44.5 ms is beyond it and 43 ms is not.
    return std::abs(value - reference) > *limit;
}

} // namespace

QString VerdictText(Verdict verdict) {
    return verdict == Verdict::Pass   ? QCoreApplication::translate("Judge", "合格")
           : verdict == Verdict::Fail ? QCoreApplication::translate("Judge", "不合格")
                                      : QCoreApplication::translate("Judge", "无法判断");
}

// Without a pattern, the stored text is returned as it is; otherwise the pattern is translated in
// the "Judge" context and filled afresh.
QString FindingText(const Finding& finding) {
    if (!finding.words)
        return finding.text;
    return Filled(QCoreApplication::translate("Judge", finding.words), finding.args);
}

QString FindingText(const Finding& finding, const QTranslator* translator) {
    if (!finding.words)
        return finding.text;
    // A translator lacking this pattern, or no translator at all, leaves the untranslated pattern.
    QString pattern = translator ? translator->translate("Judge", finding.words) : QString();
    if (pattern.isEmpty())
        pattern = QString::fromUtf8(finding.words);
    return Filled(pattern, finding.args);
}

// Fixed English names, unlike VerdictText, which follows the program's language.
QString VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("pass");
    case Verdict::Fail:
        return QStringLiteral("fail");
    case Verdict::Unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

JudgedTest JudgeTest(const TestToJudge& test, const JudgeProfile& profile) {
    JudgedTest judged;
    judged.id = test.id;
    judged.file = test.file;
    // A test without a record keeps only its id and file, with no findings.
    if (!test.record)
        return judged;
    const TestRecord& record = *test.record;
    judged.time = record.strTestTime.Text();
    judged.user = record.strTestUser.Text();
    judged.place = record.strTestAdd.Text();
    judged.step = record.params.iTestStep;
    // Odd steps are up and even steps down: step 3 is up, step 4 down.
    judged.up = judged.step % 2 == 1;
    const std::array<bool, 3> drawn =
        DrawnPhases(record.params.iSwitchType, record.params.iTestMode);
    const TransitionResults results = ComputeResults(test.markers, record);
    int firstT1 = -1, lastT1 = -1;
    for (int p = 0; p < 3; ++p) {
        PhaseValues& v = judged.phases[p];
        v.drawn = drawn[p];
        v.found = drawn[p] && test.found[p];
        v.quality = test.quality[p];
        v.t = test.markers.phase[p];
        const PhaseResults& r = results.phase[p];
        // The results come in tenths of a ms and hundredths of an ohm, so an r.T of 452 becomes
        // 45.2 ms and an r.R1 of 512 becomes 5.12 Ω.
        v.T1 = r.T1 / 10.0;
        v.T2 = r.T2 / 10.0;
        v.T3 = r.T3 / 10.0;
        v.T = r.T / 10.0;
        v.R1 = r.R1 / 100.0;
        v.R2 = r.R2 / 100.0;
        // A drawn phase without a transition gets a "markers" finding, which on its own makes the
        // verdict Unknown rather than Fail.
        if (v.drawn && !v.found)
            Add(judged, QStringLiteral("markers"), p, {}, 0, 0, 0,
                QT_TRANSLATE_NOOP("Judge", "%1相：未找到过渡过程，无法判断"),
                {QLatin1String(kPhaseNames[p])});
        if (v.found) {
            // The spread of t[0] across the found phases: starts at samples 120, 135 and 128 give
            // (135 - 120) / 10 = 1.5 ms. With no phase found, the spread is 0.
            firstT1 = firstT1 < 0 ? v.t[0] : std::min(firstT1, v.t[0]);
            lastT1 = std::max(lastT1, v.t[0]);
        }
    }
    judged.t1SpreadMs = firstT1 < 0 ? 0 : (lastT1 - firstT1) / 10.0;
    CheckInterruption(judged, record);
    CheckMaker(judged, profile);
    Settle(judged);
    return judged;
}

// Only phases found in both tests are compared. Times use the time tolerance with its floor;
// resistances use the resistance tolerance with no floor.
void JudgeAgainstBaseline(JudgedTest& test, const JudgedTest& baseline,
                          const JudgeProfile& profile) {
    for (int p = 0; p < 3; ++p) {
        const PhaseValues& v = test.phases[p];
        const PhaseValues& b = baseline.phases[p];
        if (!v.found || !b.found)
            continue;
        double limit = 0;
        for (int i = 0; i < 4; ++i)
            if (Beyond(TimeOf(v, i), TimeOf(b, i), profile.timeTolerance, profile.timeFloorMs,
                       &limit))
                Add(test, QStringLiteral("baseline"), p, QLatin1String(kTimeNames[i]), TimeOf(v, i),
                    TimeOf(b, i), limit,
                    QT_TRANSLATE_NOOP("Judge", "%1相：%2 = %3 ms，基准为 %4 ms"),
                    {QLatin1String(kPhaseNames[p]), QLatin1String(kTimeNames[i]),
                     Number(TimeOf(v, i), 1), Number(TimeOf(b, i), 1)});
        for (int i = 0; i < 2; ++i)
            if (Beyond(ResistanceOf(v, i), ResistanceOf(b, i), profile.resistanceTolerance, 0,
                       &limit))
                Add(test, QStringLiteral("baseline"), p, QStringLiteral("R%1").arg(i + 1),
                    ResistanceOf(v, i), ResistanceOf(b, i), limit,
                    QT_TRANSLATE_NOOP("Judge", "%1相：R%2 = %3 Ω，基准为 %4 Ω"),
                    {QLatin1String(kPhaseNames[p]), QString::number(i + 1),
                     Number(ResistanceOf(v, i), 2), Number(ResistanceOf(b, i), 2)});
    }
    Settle(test);
}

JudgedCampaign JudgeCampaign(const QList<TestToJudge>& tests, const JudgeProfile& profile,
                             const QList<TestToJudge>& baselines) {
    QList<JudgedTest> judged, judgedBaselines;
    for (const TestToJudge& t : tests)
        judged.append(JudgeTest(t, profile));
    for (const TestToJudge& b : baselines)
        judgedBaselines.append(JudgeTest(b, profile));
    return JudgeCampaignOf(std::move(judged), profile, judgedBaselines);
}

JudgedCampaign JudgeCampaignOf(QList<JudgedTest> tests, const JudgeProfile& profile,
                               const QList<JudgedTest>& baselines) {
    JudgedCampaign campaign;
    campaign.tests = std::move(tests);
    // Up first, then down, each by tap step; the order given among equals.
    std::stable_sort(campaign.tests.begin(), campaign.tests.end(),
                     [](const JudgedTest& a, const JudgedTest& b) {
                         // true sorts before false, so the up tests come first.
                         return a.up != b.up ? a.up : a.step < b.step;
                     });
    for (const bool up : {true, false}) {
        QList<JudgedTest*> group;
        for (JudgedTest& t : campaign.tests)
            if (t.up == up)
                group.append(&t);
        if (group.isEmpty())
            continue;
        const QString direction = up ? QStringLiteral("->") : QStringLiteral("<-");
        // A direction with fewer tests than campaignMinimum gets a note and skips both the median
        // and the sync comparisons.
        if (group.size() < profile.campaignMinimum) {
            campaign.notes << QCoreApplication::translate(
                                  "Judge", "%1：%2 次测试，分接间比较至少需要 %3 次，未比较")
                                  .arg(direction)
                                  .arg(group.size())
                                  .arg(profile.campaignMinimum);
            continue;
        }
        for (int p = 0; p < 3; ++p) {
            std::array<std::vector<double>, 6> values; // T1 T2 T3 T R1 R2
            for (const JudgedTest* t : group)
                if (t->phases[p].found) {
                    for (int i = 0; i < 4; ++i)
                        values[i].push_back(TimeOf(t->phases[p], i));
                    for (int i = 0; i < 2; ++i)
                        values[4 + i].push_back(ResistanceOf(t->phases[p], i));
                }
            // A phase is compared only when at least campaignMinimum tests have it found. All six
            // lists have the same length, so the T1 count stands for all of them.
            if (int(values[0].size()) < profile.campaignMinimum)
                continue;
            std::array<double, 6> median{};
            for (int i = 0; i < 6; ++i)
                median[i] = Median(values[i]);
            // Each test is compared with the medians of its own direction, which include its own
            // values.
            for (JudgedTest* t : group) {
                const PhaseValues& v = t->phases[p];
                if (!v.found)
                    continue;
                double limit = 0;
                for (int i = 0; i < 4; ++i)
                    if (Beyond(TimeOf(v, i), median[i], profile.timeTolerance, profile.timeFloorMs,
                               &limit))
                        Add(*t, QStringLiteral("time"), p, QLatin1String(kTimeNames[i]),
                            TimeOf(v, i), median[i], limit,
                            QT_TRANSLATE_NOOP("Judge", "%1相：%2 = %3 ms，各分接中值 %4 ms"),
                            {QLatin1String(kPhaseNames[p]), QLatin1String(kTimeNames[i]),
                             Number(TimeOf(v, i), 1), Number(median[i], 1)});
                for (int i = 0; i < 2; ++i)
                    if (Beyond(ResistanceOf(v, i), median[4 + i], profile.resistanceTolerance, 0,
                               &limit))
                        Add(*t, QStringLiteral("resistance"), p, QStringLiteral("R%1").arg(i + 1),
                            ResistanceOf(v, i), median[4 + i], limit,
                            QT_TRANSLATE_NOOP("Judge", "%1相：R%2 = %3 Ω，各分接中值 %4 Ω"),
                            {QLatin1String(kPhaseNames[p]), QString::number(i + 1),
                             Number(ResistanceOf(v, i), 2), Number(median[4 + i], 2)});
            }
        }
        // Without a maker's limit, the sync limit is the median spread times syncFactor, never
        // below syncFloorMs. A typical 0.8 ms with factor 3 and a floor of 2 ms gives 2.4 ms.
        if (!profile.syncLimitMs) {
            std::vector<double> spreads;
            for (const JudgedTest* t : group)
                spreads.push_back(t->t1SpreadMs);
            const double typical = Median(spreads);
            const double limit = std::max(profile.syncFactor * typical, profile.syncFloorMs);
            for (JudgedTest* t : group)
                if (t->t1SpreadMs > limit)
                    Add(*t, QStringLiteral("sync"), -1, QStringLiteral("t1 spread"), t->t1SpreadMs,
                        typical, limit,
                        QT_TRANSLATE_NOOP("Judge", "三相起始时刻相差 %1 ms，各分接中值 %2 ms"),
                        {Number(t->t1SpreadMs, 1), Number(typical, 1)});
        }
    }
    for (JudgedTest& t : campaign.tests) {
        // The baseline is the first with the same step but a different id, so a test that is also
        // among the baselines is never judged against itself.
        const auto it = std::find_if(baselines.begin(), baselines.end(), [&](const JudgedTest& b) {
            return b.step == t.step && b.id != t.id;
        });
        if (it != baselines.end())
            JudgeAgainstBaseline(t, *it, profile);
    }
    // Each test is settled again after all stages. The campaign's verdict only worsens: any Fail
    // makes it Fail, and an Unknown replaces only a Pass.
    for (JudgedTest& t : campaign.tests) {
        Settle(t);
        if (t.verdict == Verdict::Fail)
            campaign.overall = Verdict::Fail;
        else if (t.verdict == Verdict::Unknown && campaign.overall == Verdict::Pass)
            campaign.overall = Verdict::Unknown;
    }
    return campaign;
}
