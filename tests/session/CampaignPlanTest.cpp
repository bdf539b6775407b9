/*
 * Checks that tap ranges and orders parse and round-trip by name, and that PlanTaps lists each
 * change between neighbouring taps in the chosen order, labelled with StepText of its step.
 * CampaignProgress is then fed tests by step. A test lands on the tap of its step, even out of
 * order, and the same test given twice is kept once. A different test on a done step counts as a
 * repeat. A step outside the plan is refused, and Next reports the first tap without a test, or -1
 * when none is left.
 */
#include "CampaignPlan.h"
#include "Helpers.h"

#include <gtest/gtest.h>

namespace {

QStringList Texts(const QList<PlannedTap>& taps) {
    QStringList texts;
    for (const PlannedTap& t : taps)
        texts << t.text;
    return texts;
}

TEST(CampaignPlan, TheTapsInEveryOrder) {
    struct Case {
        const char* range;
        const char* order;
        QStringList texts;
    };
    const Case cases[] = {
        {"2-5", "up-down", {"2 -> 3", "3 -> 4", "4 -> 5", "4 <- 5", "3 <- 4", "2 <- 3"}},
        {"2-5", "up", {"2 -> 3", "3 -> 4", "4 -> 5"}},
        {"2-5", "down", {"4 <- 5", "3 <- 4", "2 <- 3"}},
        {"0-2", "down-up", {"1 <- 2", "0 <- 1", "0 -> 1", "1 -> 2"}},
        {"98-99", "up-down", {"98 -> 99", "98 <- 99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range + std::string(" ") + c.order);
        const auto range = ParseTapRange(QString::fromLatin1(c.range));
        const auto order = ParseCampaignOrder(QString::fromLatin1(c.order));
        ASSERT_TRUE(range && order);
        EXPECT_EQ(CampaignOrderName(*order), QString::fromLatin1(c.order));
        const QList<PlannedTap> taps = PlanTaps(range->first, range->second, *order);
        EXPECT_EQ(Texts(taps), c.texts);
        for (const PlannedTap& t : taps)
            EXPECT_EQ(t.text, StepText(t.step)) << "the step the panel shows";
    }
    // Refused: equal or reversed bounds, a bound above 99, a negative bound, a single number,
    // letters, and empty text.
    for (const char* bad : {"5-5", "6-5", "0-100", "-1-3", "3", "a-b", ""})
        EXPECT_FALSE(ParseTapRange(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(ParseCampaignOrder(u"sideways"));
    // A bound of 100 gives no taps at all, not a shortened plan.
    EXPECT_TRUE(PlanTaps(0, 100, CampaignOrder::Up).isEmpty());
}

TEST(CampaignPlan, TestsLandOnTheirTapsAndARepeatStandsForIt) {
    // An up tap n -> n+1 has step 2n+1 and a down tap n <- n+1 has step 2n. So 3 -> 4 is 7, 4 -> 5
    // is 9, 4 <- 5 is 8 and 3 <- 4 is 6.
    CampaignProgress progress(PlanTaps(3, 5, CampaignOrder::UpDown)); // steps 7 9 8 6
    EXPECT_EQ(progress.Next(), 0);
    EXPECT_EQ(progress.Place("a", 7, Verdict::Pass), 0);
    EXPECT_EQ(progress.Place("b", 8, Verdict::Fail), 2) << "placed by its step, out of order";
    EXPECT_EQ(progress.Next(), 1);
    EXPECT_EQ(progress.Place("b", 8, Verdict::Fail), 2);
    EXPECT_EQ(progress.Taps()[2].tests, QStringList{"b"}) << "nothing doubled";
    // The tap's verdict follows the latest test, so the earlier Fail is replaced by Pass.
    EXPECT_EQ(progress.Place("c", 8, Verdict::Pass), 2) << "the same step again: a repeat";
    const CampaignTap& repeated = progress.Taps()[2];
    EXPECT_EQ(repeated.tests, (QStringList{"b", "c"}));
    EXPECT_EQ(repeated.State(), TapState::Repeated);
    EXPECT_EQ(repeated.verdict, Verdict::Pass);
    EXPECT_EQ(progress.Place("d", 11, Verdict::Pass), -1) << "not a step of the plan";
    // Repeat adds a test to a tap chosen by index, not by step.
    EXPECT_TRUE(progress.Repeat(0, "e", Verdict::Fail));
    EXPECT_EQ(progress.Taps()[0].tests.last(), "e");
    EXPECT_EQ(progress.Taps()[1].State(), TapState::NotDone);
    progress.Place("f", 9, Verdict::Pass);
    progress.Place("g", 6, Verdict::Pass);
    // After f (step 9) and g (step 6), every one of the four taps holds a test.
    EXPECT_EQ(progress.Next(), -1);
}

} // namespace
