/*
 * Drives the main window's chart: how samples are drawn into each phase's band, what inverting
 * does to the series, axis and markers, how markers are drawn, and how the pointer read-out,
 * marker dragging, arrow keys, wheel, rectangle zoom and right-button pan behave. The fixture's
 * helpers move between three scales. MoveTo turns a time in ms into a pixel through xAxis. DrawnAt
 * turns a marker series back into a sample index through IndexAtTime. ZoomAround narrows the x
 * range so that one tenth of a millisecond covers several pixels, which keeps the round trip
 * exact. OpenTest loads a written test file through the fixture's file dialog.
 */
#include "ChartMath.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "Screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Points of a series as (x, y) pairs.
std::vector<std::pair<double, double>> Points(const QCPGraph* graph) {
    // The graph's data container is walked in key order, so the pairs come out sorted by time.
    std::vector<std::pair<double, double>> points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.emplace_back(it->key, it->value);
    return points;
}

} // namespace

class CursorTest : public MainWindowTest {
protected:
    void OpenTest(quint8 switchType = 0) {
        // answer is the path the fixture's file dialog hands back to BtnOpen. The ASSERT returns
        // only from this helper.
        answer = WriteTest("t.cty", switchType);
        window->BtnOpen->click();
        ASSERT_TRUE(Record().HasData);
    }
    // Points the mouse at a time (ms) of the chart and lets the chart see it.
    void MoveTo(double ms) {
        TWaveChart* chart = window->ChartA;
        // The pixel is rounded to the nearest column and taken at half the chart's height, so it
        // always lands inside the plot.
        const QPoint local(int(std::lround(chart->xAxis->coordToPixel(ms))), chart->height() / 2);
        // The same position twice makes no move event: step off it first.
        QTest::mouseMove(chart, local + QPoint(0, 1));
        // The global cursor is placed too, for code that reads QCursor::pos rather than the
        // event's position.
        QCursor::setPos(chart->mapToGlobal(local));
        QTest::mouseMove(chart, local);
    }
    // Where the chart draws marker k (1..12), as a sample index; 0 when not drawn.
    int DrawnAt(int k) const {
        const auto data = window->ChartA->MarkerSeries(k)->data();
        // A marker is drawn as a vertical pair of points sharing one key, so the first point's key
        // is enough to find its sample index.
        return data->isEmpty() ? 0 : IndexAtTime(data->constBegin()->key);
    }

    // Fine pixels: a tenth of a millisecond is several pixels wide.
    void ZoomAround(double ms) {
        // The visible range becomes 10 ms wide, centred on ms.
        window->ChartA->xAxis->setRange(ms - 5, ms + 5);
        window->ChartA->replot();
    }
};

TEST_F(CursorTest, RampFillsItsBandAndInversionMovesItAndTheMarkers) {
    // Sample k-1 gets the value k-1, a ramp from 0 across the whole record.
    for (int k = 1; k <= kSampleCount; ++k)
        Record().WaveA[k - 1] = k - 1;
    Record().params.iSwitchType = 1; // (A.C)->B
    Record().params.iTestMode = 0;
    window->RedrawChart();
    TWaveChart* chart = window->ChartA;
    auto a = Points(chart->Series(0));
    // 2688 points from 0.1 ms to 268.8 ms: sample i is drawn at i times 0.1 ms.
    ASSERT_EQ(a.size(), 2688u);
    EXPECT_DOUBLE_EQ(a.front().first, 0.1);
    // Upright, the ramp runs from 1 at its first point to 11 at its last, which is phase A's band.
    EXPECT_DOUBLE_EQ(a.front().second, 1);
    EXPECT_DOUBLE_EQ(a.back().first, 268.8);
    EXPECT_DOUBLE_EQ(a.back().second, 11);
    // C is flat zeros: on its band's lower limit. B is not drawn.
    EXPECT_DOUBLE_EQ(Points(chart->Series(2)).front().second, 25);
    EXPECT_DOUBLE_EQ(Points(chart->Series(2)).back().second, 25);
    EXPECT_TRUE(chart->Series(1)->data()->isEmpty());
    // With switch type 1 phase B is not measured, so its markers stay at zero and its marker
    // series draws nothing.
    EXPECT_EQ(window->Session().Markers().Value().phase[1], (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(chart->MarkerSeries(MarkerNumber(kPhaseB, 1))->data()->isEmpty());

    // HasData is set by hand so MoveMarker accepts the move. Inverting then puts the markers back
    // to 100, 200, 300 and 400, undoing the move to 77.
    Record().HasData = true;
    ASSERT_TRUE(window->Session().MoveMarker(0, 0, 77));
    window->cbInverted->click();
    a = Points(chart->Series(0));
    // Inverted, the same ramp spans 25..35 instead of 1..11.
    EXPECT_DOUBLE_EQ(a.front().second, 25);
    EXPECT_DOUBLE_EQ(a.back().second, 35);
    EXPECT_FALSE(chart->yAxis->rangeReversed());
    EXPECT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_EQ(DrawnAt(1), 100);
    // EdtAT1 reads 10.0 because the first marker is back at index 100, and 100 samples times 0.1
    // ms is 10.0 ms.
    EXPECT_EQ(Box("EdtAT1"), u"10.0") << "results follow the markers back";
    // The two clicks toggle whether the y axis is reversed.
    window->cbInverted->click();
    EXPECT_TRUE(chart->yAxis->rangeReversed());
}

TEST_F(CursorTest, InversionWithoutATestRedrawsTheEmptyChart) {
    TWaveChart* chart = window->ChartA;
    // With the display cleared there is no test, yet toggling inversion must still redraw the
    // empty chart.
    window->ClearTestDisplay();
    window->cbInverted->click();
    const QCPRange full = chart->xAxis->range();
    chart->xAxis->setRange(50, 60);
    window->cbInverted->click();
    // Each toggle restores the chart's full x range, so the zoom set in between is lost.
    EXPECT_EQ(chart->xAxis->range(), full) << "the zoom is undone";
    // Zero samples lie flat on phase A's lower limit (upright: 1).
    const auto a = Points(chart->Series(0));
    ASSERT_EQ(a.size(), 2688u);
    EXPECT_DOUBLE_EQ(a.front().second, 1);
    EXPECT_DOUBLE_EQ(a.back().second, 1);
    EXPECT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    // Marker 4 is phase A's last default marker, drawn at index 400 even without a test.
    EXPECT_EQ(DrawnAt(4), 400);
    EXPECT_FALSE(Record().HasData);
    EXPECT_TRUE(Box("EdtAT1").isEmpty()) << "no results without a test";
    window->ChartA->replot();
    KeepScreenshot(window.get(), "main-inverted-without-test.png");
}

TEST_F(CursorTest, AMarkerIsDrawnAcrossItsBandOnly) {
    OpenTest();
    TWaveChart* chart = window->ChartA;
    // Marker series 6 is phase B's second marker, here at index 1234. 1234 times 0.1 ms gives the
    // 123.4 ms expected below.
    ASSERT_TRUE(window->Session().PlaceMarkers(1, {100, 1234, 1500, 2000}));
    const auto points = Points(chart->MarkerSeries(6));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].first, 123.4);
    // The line spans only phase B's band, from 13 to 23, not the whole plot height.
    EXPECT_DOUBLE_EQ(points[0].second, 13);
    EXPECT_DOUBLE_EQ(points[1].first, 123.4);
    EXPECT_DOUBLE_EQ(points[1].second, 23);
    EXPECT_EQ(chart->MarkerSeries(6)->pen().style(), Qt::DotLine);
    EXPECT_EQ(chart->MarkerSeries(6)->pen().color(), QColor(0, 0, 255));
}

TEST_F(CursorTest, ReadOutShowsTheSamplesUnderThePointer) {
    // With no test open, moving the pointer writes nothing into the read-out.
    MoveTo(30);
    EXPECT_TRUE(window->EdtMouseTime->text().isEmpty()) << "no test: the read-out stays";
    OpenTest();
    ZoomAround(12.34);
    MoveTo(12.34);
    // The time is shown to one decimal, so the pointer at 12.34 ms reads 12.3.
    EXPECT_EQ(window->EdtMouseTime->text(), u"12.3");
    EXPECT_EQ(window->EdtXA->text(), u"3.00");
    ZoomAround(40);
    MoveTo(40);
    EXPECT_EQ(window->EdtMouseTime->text(), u"40.0");
    EXPECT_EQ(window->EdtXB->text(), u"3.22");
    ZoomAround(0);
    MoveTo(0);
    // 0 ms maps to index 0. Samples start at index 1 (0.1 ms), so phase C reads zero there.
    EXPECT_EQ(window->EdtXC->text(), u"0.00") << "index 0 lies outside the samples";

    const QString last = window->EdtMouseTime->text();
    window->ClearTestDisplay();
    MoveTo(30);
    EXPECT_EQ(window->EdtMouseTime->text(), last) << "kept after the read-out stops";
}

TEST_F(CursorTest, AChosenMarkerFollowsThePointerBetweenItsNeighbours) {
    OpenTest();
    TWaveChart* chart = window->ChartA;
    ASSERT_TRUE(window->Session().PlaceMarkers(1, {300, 400, 500, 600}));
    // Clicking sbbt leaves SBat unchecked.
    window->sbbt->click();
    EXPECT_FALSE(window->SBat->isChecked());
    window->RGT->button(1)->click(); // t2
    QApplication::processEvents();   // the posted Escape
    ASSERT_TRUE(window->DragMode());

    struct Step {
        double ms;
        int t2;
    };
    // The marker only follows the pointer while it stays between its neighbours, t1 at 300 and t3
    // at 500, both included. At 52 ms (520) it stays at 450, while 30 ms and 50 ms reach exactly
    // 300 and 500.
    for (const Step s : {Step{45.0, 450}, Step{52.0, 450}, Step{30.0, 300}, Step{50.0, 500}}) {
        ZoomAround(s.ms);
        MoveTo(s.ms);
        // The expected read-out is the time in tenths of a millisecond with one decimal: 45.0 ms
        // gives 450, shown as 45.0.
        EXPECT_EQ(window->EdtMouseTime->text(), FixedText(qint64(s.ms * 10), 1));
        EXPECT_EQ(DrawnAt(MarkerNumber(kPhaseB, 2)), s.t2) << s.ms;
        // EdtBT1 is t2 - t1 in tenths of a millisecond: 450 - 300 = 150, shown as 15.0.
        EXPECT_EQ(Box("EdtBT1"), FixedText(s.t2 - 300, 1)) << s.ms;
    }
    EXPECT_EQ(DrawnAt(MarkerNumber(kPhaseA, 2)), 200) << "other phases stay";

    // A left click fixes the marker: no marker chosen, no more dragging.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, chart->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(window->DragMode());
    EXPECT_EQ(window->RGT->checkedId(), -1);
    // Pressing the right button starts drag mode for panning. Releasing it clears PanButtonDown.
    QTest::mousePress(chart, Qt::RightButton, {}, QPoint(100, 100));
    QApplication::processEvents();
    EXPECT_TRUE(window->DragMode());
    EXPECT_TRUE(window->PanButtonDown());
    QTest::mouseRelease(chart, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_FALSE(window->PanButtonDown());
    ZoomAround(42.0);
    MoveTo(42.0);
    // Once the left click has fixed the marker, pointer moves no longer move t2.
    EXPECT_EQ(DrawnAt(MarkerNumber(kPhaseB, 2)), 500) << "no marker chosen";

    // Clicking the phase that is down releases it: no phase, no dragging of any marker.
    window->RGT->button(1)->click();
    window->sbbt->click();
    QApplication::processEvents();
    EXPECT_FALSE(window->sbbt->isChecked());
    MoveTo(41.0);
    EXPECT_EQ(DrawnAt(MarkerNumber(kPhaseB, 2)), 500);
}

TEST_F(CursorTest, ArrowKeysNudgeThePointerAndTheWheelDoesNothing) {
    OpenTest();
    TWaveChart* chart = window->ChartA;
    const QPoint start = chart->mapToGlobal(QPoint(200, 100));
    QCursor::setPos(start);
    // An arrow key moves the global cursor by one pixel even while EdtUser has focus, and it moves
    // focus to the chart.
    QTest::keyClick(window->EdtUser, Qt::Key_Left);
    EXPECT_EQ(QCursor::pos(), start - QPoint(1, 0));
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    // One left and two rights leave the cursor one pixel right of where it started.
    EXPECT_EQ(QCursor::pos(), start + QPoint(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), chart);

    const QCPRange x = chart->xAxis->range();
    // One wheel notch (120 in angleDelta) is sent. The x range must not change.
    QWheelEvent wheel(QPointF(200, 100), chart->mapToGlobal(QPointF(200, 100)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
    EXPECT_EQ(chart->xAxis->range(), x);
}

TEST_F(CursorTest, RectangleZoomsLeftwardsUndoesAndTheRightButtonPans) {
    OpenTest();
    TWaveChart* chart = window->ChartA;
    const QRect plot = chart->axisRect()->rect();
    // The press and release come from QTest, but the move in between is sent by hand so that it
    // carries the held button, which the chart's drag handling sees.
    const auto drag = [&](Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(chart, button, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), chart->mapToGlobal(QPointF(to)), button,
                         button, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QTest::mouseRelease(chart, button, {}, to);
        QApplication::processEvents();
    };
    // Dragging down and to the right zooms to the rectangle. The ruler then has fewer than its
    // full 3600 partitions, and it starts at the y axis's lower bound times 100, rounded.
    drag(Qt::LeftButton, plot.topLeft() + QPoint(100, 50), plot.topLeft() + QPoint(200, 250));
    ASSERT_TRUE(chart->IsZoomed());
    const RulerProps zoomed = chart->Ruler()->Props();
    EXPECT_LT(zoomed.Partition, 3600);
    EXPECT_EQ(zoomed.IniAxis, int(std::nearbyint(chart->yAxis->range().lower * 100)));

    // The same rectangle dragged right to left undoes the zoom and brings the ruler back to 3600.
    drag(Qt::LeftButton, plot.topLeft() + QPoint(200, 250), plot.topLeft() + QPoint(100, 50));
    EXPECT_FALSE(chart->IsZoomed()) << "a rectangle dragged leftwards undoes the zoom";
    EXPECT_EQ(chart->Ruler()->Props().Partition, 3600);

    const QPoint middle = plot.center();
    // A right-button drag of 50 pixels left and 40 down pans both axes, and the ruler's start
    // follows the new y lower bound.
    drag(Qt::RightButton, middle, middle + QPoint(-50, 40));
    EXPECT_GT(chart->xAxis->range().lower, 0) << "dragged left: later times come into view";
    EXPECT_LT(chart->yAxis->range().lower, 0) << "dragged down on the reversed axis";
    EXPECT_EQ(chart->Ruler()->Props().IniAxis,
              int(std::nearbyint(chart->yAxis->range().lower * 100)))
        << "the strip follows the panning";
    EXPECT_FALSE(window->PanButtonDown());
}
