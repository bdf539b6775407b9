/*
 * Screenshots of the main window show that the plot has no yellow before a test is open; after a
 * test opens and phase B's markers are placed, the plot shows each phase and the markers in their
 * colours.
 */
#include "Screenshot.h"
#include "ChartMath.h"
#include "MainWindowFixture.h"

#include <QImage>
#include <QPushButton>
#include <QToolButton>

namespace {

// The loops include right() and bottom(), so every pixel of the area is counted; only exact colour
// matches count.
int CountColor(const QImage& image, const QRect& area, const QColor& color) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

} // namespace

TEST_F(MainWindowTest, TheWindowShowsTheWaveformsInTheirColours) {
    const QImage empty = KeepScreenshot(window.get(), "main-empty.png");
    // The plot, without the scale strip and its coloured labels.
    const QRect plot = window->ChartA->axisRect()->rect();
    // Maps the plot's rectangle into window coordinates, because the screenshot covers the whole
    // window.
    const QRect chartArea(window->ChartA->mapTo(window.get(), plot.topLeft()), plot.size());
    EXPECT_EQ(CountColor(empty, chartArea, QColor(255, 255, 0)), 0);

    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    window->Session().PlaceMarkers(1, {50, 250, 300, 400});
    // The chart is replotted so the markers are drawn before the capture.
    window->ChartA->replot();
    const QImage shown = KeepScreenshot(window.get(), "main-test.png");
    EXPECT_GT(CountColor(shown, chartArea, QColor(255, 255, 0)), 200) << "phase A in yellow";
    EXPECT_GT(CountColor(shown, chartArea, QColor(0, 128, 0)), 200) << "phase B in green";
    EXPECT_GT(CountColor(shown, chartArea, QColor(255, 0, 0)), 200) << "phase C in red";
    EXPECT_GT(CountColor(shown, chartArea, QColor(0, 0, 255)), 50) << "dotted blue markers";
}
