#pragma once

// The least-squares split of a phase into five pieces (old tap, resistor,
// bridging, resistor, new tap), found exactly by dynamic programming.

#include <QtGlobal>
#include <array>

namespace markers {

// Coarse: on means of 16-sample blocks over the whole window, the two
// steady pieces as lines (a slow drift costs nothing). Where pieces 1..4
// start.
std::array<int, 4> CoarsePieces(const qint32* x, int count);

// Fine: on pairs of samples of [from, to), where the transition is, with a
// few samples on either side of each change uncharged (a ramp, a bounce).
// With `rise` the steps turn at every instant, the first rising (> 0) or
// falling (< 0): at 1 or -1 no piece starts where the level clearly moves
// against its step; at 2 or -2 each starts only where it clearly moves its
// step's way. 0: anywhere.
std::array<int, 4> FinePieces(const qint32* x, int from, int to, int rise = 0, double noise = 0);

} // namespace markers
