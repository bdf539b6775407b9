/*
 * Checks that ShownNow, which reads the window, and ShownTestOf, which starts from a file, agree
 * across switch types, modes, inversion and hand-moved markers. The test also checks that the
 * command line's Session().Shown agrees with both, and that with nothing displayed the result
 * boxes are empty.
 */
#include "MainWindowFixture.h"

#include "ChartMath.h"
#include "ShownTest.h"

#include <QCheckBox>
#include <QPushButton>

// The report and the exports are fed from the window by ShownNow and from a
// file by ShownTestOf: both must give the same value, whatever is shown.
TEST_F(MainWindowTest, TheWindowShowsWhatAFileGivesTheCommandLine) {
    struct Case {
        quint8 switchType, mode;
        bool inverted;
        std::array<int, 4> markerA;
    };
    const Case cases[] = {
        {0, 0, false, {100, 200, 300, 400}},
        {1, 0, true, {100, 200, 300, 400}},
        {1, 1, false, {40, 260, 300, 410}}, // markers moved by hand
    };
    // Brand 2 and gRColor 10 are set once and also passed to ShownTestOf as 2 and {10, 192, 192},
    // so both sides see the same settings.
    window->Link().State().Brand = 2;
    UDataCenter().settings.gRColor = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.switchType) << "/" << int(c.mode));
        answer = WriteTest("t.cty", c.switchType, c.mode);
        window->BtnOpen->click();
        // The box is clicked only when its state differs from the case, since each click toggles
        // it.
        if (window->cbInverted->isChecked() != c.inverted)
            window->cbInverted->click();
        window->Session().PlaceMarkers(0, c.markerA);

        TestRecord fromFile;
        ASSERT_EQ(LoadTestFile(answer, fromFile), TestFileError::None);
        fromFile.HasData = true; // displayed
        // The markers start from the file's parameters; phase A is then replaced the same way
        // PlaceMarkers(0, ...) changed the window.
        TransitionMarkers markers = StartMarkers(fromFile.params);
        markers.phase[0] = c.markerA;
        const ShownTest expected = ShownTestOf(fromFile, markers, c.inverted, {10, 192, 192}, 2);
        const ShownTest shown = window->ShownNow();
        // The parts are compared before the whole, so a failure names the part that differs.
        EXPECT_EQ(shown.panel, expected.panel);
        EXPECT_EQ(shown.boxes, expected.boxes);
        EXPECT_EQ(shown.markers, expected.markers);
        EXPECT_EQ(shown.record, expected.record);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(window->Session().Shown({10, 192, 192}, c.inverted, 2), shown)
            << "the command line copies what the window shows";
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, NothingDisplayedShowsEmptyResultBoxes) {
    const ShownTest shown = window->ShownNow();
    for (const QString& box : shown.boxes)
        EXPECT_TRUE(box.isEmpty());
    // With nothing displayed, default markers, no inversion, an empty colour and brand 1 give the
    // same empty boxes.
    EXPECT_EQ(shown.boxes, ShownTestOf(Record(), {}, false, {}, 1).boxes);
    EXPECT_EQ(shown.panel.memoTime, QString());
}
