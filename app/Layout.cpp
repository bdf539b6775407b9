/*
 * Turns the chart's height into the main window's pixel sizes, and places a window inside a screen
 * area.
 */
#include "Layout.h"

#include <algorithm>
#include <cmath>

LayoutMetrics ComputeLayout(int chartHeight) {
    LayoutMetrics m;
    // With chartHeight 600: a = 18, b = 600 - 18 - 32 = 550, and units(10) = ceil(152.8) = 153; b
    // never drops below zero.
    m.a = int(std::nearbyint(kChartTopMarginPercent * chartHeight / 100));
    m.b = std::max(0, chartHeight - m.a - kTimeAxisRoom);
    const auto units = [&](int k) { return int(std::ceil(k * double(m.b) / 36)); };
    m.resultGroup = units(10);
    m.titleA = m.a + units(1);
    m.titleBC = units(2);
    m.paramPanel = units(16);
    m.paramTitle = units(2);
    m.systemGroup = units(7);
    m.cursorTitle = m.a + units(1);
    m.cursorGroup = units(7);
    m.invertGroup = units(2);
    const double c = 10 * double(m.b) / 36;
    // R[k] splits a ten-unit group into eight steps: with b at 550, R[1] = ceil(19.1) = 20 and
    // R[8] = 153, the group's full height.
    for (int k = 1; k <= 9; ++k)
        m.R[k] = int(std::ceil(c * k / 8));
    return m;
}

QRect PlaceInArea(const QRect& area, QSize size, const QMargins& frame, QSize minimum) {
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    // The minimum is applied after the room, so it wins when the area is smaller.
    size = size.boundedTo(room).expandedTo(minimum);
    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    // The far edges first, so that the title bar and the left edge win
    // when even the smallest window is larger than the area.
    at.setX(std::max(std::min(at.x(), area.left() + room.width() + frame.left() - size.width()),
                     area.left() + frame.left()));
    at.setY(std::max(std::min(at.y(), area.top() + room.height() + frame.top() - size.height()),
                     area.top() + frame.top()));
    return {at, size};
}
