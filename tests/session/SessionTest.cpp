/*
 * Exercises TestSession against an archive in a temporary folder. The fixture logs, in order, each
 * shown, markers, results and baseline signal the session emits. The tests show tests from each
 * source and check several things. A baseline comparison lasts through clearing and reshowing.
 * Markers stay in order within the record and stay zero on a phase not drawn, whichever operation
 * moves them. The archive's latest kept revision matches the markers shown, and a move not yet
 * kept is stored for its own test when the next one is shown. Undo steps back one change at a time
 * and never reaches into another test.
 */
#include "Archive.h"
#include "SimCampaign.h"
#include "TestFile.h"
#include "TestSession.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Tap k of the simulator's campaign `seed`: three phases with a transition.
TestRecord Tap(quint32 seed, int k) {
    TestRecord r;
    // The step comes from the simulator campaign, so each tap k has the step the campaign expects.
    r.params.iTestStep = CampaignTestOf(seed, k).step;
    r.strTestAdd.SetText(QStringLiteral("北郊站"));
    for (int phase = 1; phase <= 3; ++phase) {
        const auto samples = CampaignSamples(seed, phase, k, {});
        std::copy(samples.begin(), samples.end(), r.WaveOf(phase).begin());
    }
    return r;
}

bool AllInOrder(const TransitionMarkers& m) {
    return MarkersInOrder(m.phase[0]) && MarkersInOrder(m.phase[1]) && MarkersInOrder(m.phase[2]);
}

class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenArchive(folder.filePath(QStringLiteral("archive.sqlite"))));
        // Comparing member-function pointers turns each signal into a short name, so a test can
        // check both which signals fired and their order.
        for (auto signal : {&TestSession::testShown, &TestSession::markersChanged,
                            &TestSession::resultsChanged, &TestSession::baselineChanged})
            QObject::connect(&session, signal, &session, [this, signal] {
                said << (signal == &TestSession::testShown        ? "shown"
                         : signal == &TestSession::markersChanged ? "markers"
                         : signal == &TestSession::resultsChanged ? "results"
                                                                  : "baseline");
            });
    }

    // Members are built in declaration order and destroyed in reverse. state exists before the
    // session that takes it, and the folder outlives the session that opened the archive in it.
    QTemporaryDir folder;
    DataCenter state;
    TestSession session{state};
    QStringList said;
};

TEST_F(SessionTest, ABaselineComparisonSurvivesANewTestAndEveryRoadAfterIt) {
    const TestRecord tap = Tap(7, 3);
    const QString baseline = folder.filePath(QStringLiteral("baseline.cty"));
    ASSERT_TRUE(WriteTestFile(baseline, tap));
    session.Show(tap, TestSource::File);
    ASSERT_TRUE(session.CompareWithFile(baseline));
    ASSERT_TRUE(session.Baseline().shown);

    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"live", [&] { session.RecordToFill() = tap, session.Show(TestSource::Live); }},
        {"history", [&] { session.RecordToFill() = tap, session.Show(TestSource::History); }},
        {"file", [&] { session.Show(tap, TestSource::File); }},
    };
    for (const auto& [road, show] : roads) {
        SCOPED_TRACE(road);
        // Clearing drops the comparison's shown flag and its record, yet the comparison itself
        // carries on to the next test.
        session.Clear(); // "新建测试"
        EXPECT_FALSE(session.HasData());
        EXPECT_FALSE(session.Baseline().shown) << "no verdict stays over no test";
        EXPECT_FALSE(session.Baseline().record);
        said.clear();
        show();
        EXPECT_TRUE(session.HasData());
        EXPECT_TRUE(session.Baseline().shown);
        ASSERT_TRUE(session.Baseline().record) << "the baseline is drawn again";
        EXPECT_EQ(session.Baseline().record->WaveA, tap.WaveA);
        // Exactly one shown and then one baseline signal, nothing else.
        EXPECT_EQ(said, (QStringList{"shown", "baseline"}));
        // Judged again with the markers where the baseline has them.
        session.PlaceFound();
        // The text says the test matches the baseline.
        EXPECT_EQ(session.Baseline().said, QStringLiteral("与基准一致"));
    }
    // After EndComparison the next test is shown without a baseline.
    session.EndComparison();
    session.Show(tap, TestSource::File);
    EXPECT_FALSE(session.Baseline().shown);
}

TEST_F(SessionTest, NoMarkerPassesItsNeighbourWhoeverMovesIt) {
    TestRecord twoPhases = Tap(7, 4);
    twoPhases.params.iSwitchType = 1; // A and C drawn, B not
    twoPhases.params.iTestMode = 0;
    session.Show(twoPhases, TestSource::File);
    const QString id = session.ShownId();
    ASSERT_FALSE(id.isEmpty());
    // Kept out of order on A (a damaged or hand-made revision), in order on C.
    TransitionMarkers crafted;
    // Phase A's markers are stored backwards. Phase B is not drawn and stays all zero throughout.
    crafted.phase[0] = {400, 300, 200, 100};
    crafted.phase[2] = {150, 250, 350, 450};
    ASSERT_TRUE(session.TestArchive()->AddMarkers(id, crafted, QStringLiteral("hand")));

    struct Move {
        const char* who;
        std::function<bool()> move;
        bool moves;
    };
    const std::vector<Move> moves = {
        {"drag past t3", [&] { return session.MoveMarker(0, 1, 301); }, false},
        {"drag onto t3", [&] { return session.MoveMarker(0, 1, 300); }, true},
        {"drag t1 below 0", [&] { return session.MoveMarker(0, 0, -1); }, false},
        {"drag t4 past the end", [&] { return session.MoveMarker(2, 3, kSampleCount + 1); }, false},
        {"drag on a phase not drawn", [&] { return session.MoveMarker(1, 3, 500); }, false},
        {"command line out of order",
         [&] {
             return session.PlaceMarkers(0, {300, 200, 400, 500});
         },
         false},
        {"found", [&] { return session.PlaceFound().placed[0]; }, true},
        {"restore", [&] { return session.RestoreKept().value_or(std::array<bool, 3>{})[2]; }, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.who);
        const TransitionMarkers before = session.Markers().Value();
        EXPECT_EQ(m.move(), m.moves);
        if (!m.moves) {
            // A refused move must leave every marker as it was.
            EXPECT_EQ(session.Markers().Value(), before);
        }
        EXPECT_TRUE(AllInOrder(session.Markers().Value()));
        EXPECT_EQ(session.Markers().Value().phase[1], (std::array<int, 4>{}));
    }
    // The restore left A as it stood: its kept markers cross.
    const auto restored = session.RestoreKept();
    ASSERT_TRUE(restored);
    // The restore succeeds only on C.
    EXPECT_EQ(*restored, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(session.Markers().Value().phase[2], crafted.phase[2]);
    EXPECT_NE(session.Markers().Value().phase[0], crafted.phase[0]);
    // The command line may give a phase the test does not draw: its results are asked for.
    EXPECT_TRUE(session.PlaceMarkers(1, {100, 200, 300, 400}));
    EXPECT_FALSE(session.PlaceMarkers(1, {100, 200, 400, 300}));
}

TEST_F(SessionTest, TheKeptRevisionIsTheMarkersShown) {
    session.Show(Tap(7, 5), TestSource::Live);
    const QString first = session.ShownId();
    // KeepAllNow stores the found markers as the test's revision, recorded as "auto".
    ASSERT_TRUE(session.PlaceFound().placed[1]);
    session.KeepAllNow();
    auto kept = session.TestArchive()->LatestMarkers(first);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->markers, session.Markers().Value());
    EXPECT_EQ(kept->how, QStringLiteral("auto"));

    // A move not yet kept belongs to its test when the next one is shown.
    const int t1 = session.Markers().Value().phase[1][0];
    // This hand move is not kept yet. Showing the next test must store it for the first test, not
    // lose it.
    ASSERT_TRUE(session.MoveMarker(1, 0, t1 - 5));
    const TransitionMarkers moved = session.Markers().Value();
    session.Show(Tap(7, 6), TestSource::Live);
    ASSERT_NE(session.ShownId(), first);
    kept = session.TestArchive()->LatestMarkers(first);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->markers, moved);
    // Phase B's head is the move by hand (the two revisions may share a millisecond).
    const auto history = session.TestArchive()->History(first);
    ASSERT_TRUE(history);
    QStringList headsOfB;
    for (const Revision& r : *history)
        if (r.head && r.field == QLatin1StringView(kMarkerFields[1]))
            headsOfB << r.how;
    EXPECT_EQ(headsOfB, QStringList{"hand"});
    // The new test starts from StartMarkers of its own parameters.
    EXPECT_EQ(session.Markers().Value(), StartMarkers(session.Record().params));
    EXPECT_EQ(session.Markers().How(), MarkerMove::Start);
}

TEST_F(SessionTest, UndoGoesBackOneChangeAtATime) {
    session.Show(Tap(7, 5), TestSource::File);
    const TransitionMarkers start = session.Markers().Value();
    // A drag of one marker, many moves: one change.
    for (int at = 110; at <= 150; at += 10)
        ASSERT_TRUE(session.MoveMarker(0, 0, at));
    const TransitionMarkers dragged = session.Markers().Value();
    ASSERT_TRUE(session.PlaceFound().placed[0]); // replaces the hand-placed markers
    // The first undo takes back PlaceFound, the second the drag, and a third has nothing left.
    ASSERT_TRUE(session.UndoMarkers());
    EXPECT_EQ(session.Markers().Value(), dragged);
    ASSERT_TRUE(session.UndoMarkers());
    EXPECT_EQ(session.Markers().Value(), start);
    EXPECT_FALSE(session.UndoMarkers());

    ASSERT_TRUE(session.MoveMarker(1, 3, 500));
    session.Show(Tap(7, 6), TestSource::File);
    // Showing another test empties the undo history, so the earlier move cannot be undone.
    EXPECT_FALSE(session.UndoMarkers()) << "changes belong to the test they were made on";
}

} // namespace
