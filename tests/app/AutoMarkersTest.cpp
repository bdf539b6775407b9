/*
 * Builds a test file with a known step pattern and drives the main window's auto-marker button
 * through it. With nothing shown the button only reports that in the status bar. After the file
 * opens, phase A's markers sit at the start positions until the shortcut moves them onto the drawn
 * edges. B gets zeros and C keeps its start positions, with the reason in the status text. The
 * result boxes follow the placed markers, and a redraw puts the markers back.
 */
#include "MainWindowFixture.h"

#include "ChartMath.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Phase A changes tap 50..60..64..72 ms; phase C stays flat; B is not drawn.
QString WriteTransition(const QString& path) {
    TestRecord r;
    r.params.iSwitchType = 1;
    r.params.iTestMode = 0; // (A.C)->B
    const int edges[4] = {500, 600, 640, 720};
    const int levels[5] = {300, 800, 550, 820, 310};
    for (int k = 1; k <= kSampleCount; ++k) {
        int stage = 0;
        // stage counts the edges reached, so sample k takes levels[stage]: k = 620 has passed 500
        // and 600, giving stage 2 and level 550.
        while (stage < 4 && k >= edges[stage])
            ++stage;
        r.WaveA[k - 1] = levels[stage];
        r.WaveB[k - 1] = levels[stage];
        // A flat C wave gives the finder no step to place.
        r.WaveC[k - 1] = 300;
    }
    EXPECT_TRUE(WriteTestFile(path, r));
    return path;
}

} // namespace

TEST_F(MainWindowTest, AutoMarkersPlaceTheDrawnPhasesAndTheResultsFollow) {
    window->BtnAutoMarkers->click();
    // Pressed before any file is open, so the status bar reports that no waveform is shown.
    EXPECT_EQ(window->StatusPanels[1]->text(), u"没有显示的波形");

    answer = WriteTransition(FilePath("t.cty"));
    window->BtnOpen->click();
    ASSERT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_TRUE(window->BtnAutoMarkers->isVisible());
    // Ctrl+M is the button.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    const TransitionMarkers m = window->Session().Markers().Value();
    EXPECT_EQ(m.phase[0], (std::array<int, 4>{500, 600, 640, 720}));
    EXPECT_EQ(m.phase[1], (std::array<int, 4>{})) << "B is not drawn: nothing placed";
    EXPECT_EQ(m.phase[2], (std::array<int, 4>{100, 200, 300, 400})) << "C has no transition";
    // With why C holds none, in words.
    EXPECT_EQ(window->StatusPanels[1]->text(), u"A 已自动定位，C 无跳变（C：台阶相对噪声太小）");
    EXPECT_TRUE(window->StatusPanels[1]->toolTip().endsWith(u"\nC：台阶相对噪声太小"));
    KeepScreenshot(window.get(), "main-auto-markers-declined.png");
    EXPECT_TRUE(window->StatusPanels[1]->toolTip().startsWith(u"把握度（1 为下限）：A "))
        << window->StatusPanels[1]->toolTip().toStdString();
    EXPECT_EQ(Box("EdtAT1"), u"10.0");
    EXPECT_EQ(Box("EdtAT2"), u"4.0");
    EXPECT_EQ(Box("EdtAT3"), u"8.0");
    EXPECT_EQ(Box("EdtAT"), u"22.0");
    EXPECT_EQ(Box("EdtAR1"), u"4.98");

    // A redraw still puts them back where they start.
    window->cbInverted->click();
    EXPECT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_TRUE(messages.isEmpty());
}
