/*
 * Keeps the three phases' markers within their rules. Reset puts the drawn phases at their start
 * markers and the other phases at zero. Move and Set reject a bad phase, an undrawn phase or
 * out-of-order values by returning false and leaving the markers unchanged.
 */
#include "SessionMarkers.h"

QString MarkerMoveName(MarkerMove how) {
    switch (how) {
    case MarkerMove::Start:
        return QStringLiteral("start");
    case MarkerMove::Hand:
        return QStringLiteral("hand");
    case MarkerMove::Auto:
        return QStringLiteral("auto");
    case MarkerMove::Kept:
        return QStringLiteral("kept");
    }
    // Only a value outside the four enumerators reaches this line, and it gets an empty name.
    return {};
}

void SessionMarkers::Reset(const std::array<bool, 3>& drawn) {
    drawn_ = drawn;
    for (int p = 0; p < 3; ++p)
        value_.phase[p] = drawn[p] ? kStartMarkers : std::array<int, 4>{};
    how_ = MarkerMove::Start;
}

bool SessionMarkers::Move(int p, int j, int index) {
    if (p < 0 || p > 2 || j < 0 || j > 3 || !drawn_[p])
        return false;
    // The limits come from the phase's current markers, so a marker can reach its neighbours'
    // positions but never pass them.
    const auto [lower, upper] = DragLimits(value_.phase[p], j + 1);
    if (index < lower || index > upper)
        return false;
    value_.phase[p][j] = index;
    return true;
}

bool SessionMarkers::Set(int p, const std::array<int, 4>& t, bool anyPhase) {
    if (p < 0 || p > 2 || !(drawn_[p] || anyPhase) || !MarkersInOrder(t))
        return false;
    value_.phase[p] = t;
    return true;
}
