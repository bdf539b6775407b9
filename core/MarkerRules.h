#pragma once

// What the marker finder's files share: the numbers its rules are set by
// (in samples, noise deviations and shares of a step) and the medians it
// reads levels with. Not for use outside the finder.

#include "Medians.h"

#include <QtGlobal>
#include <vector>

namespace markers {

constexpr int kBlock = 16;    // samples per block of the coarse segmentation
constexpr int kFineBlock = 2; // and of the fine one
constexpr int kFineRoom = 64; // samples the fine segmentation looks beyond the coarse pieces
constexpr int kEdgeRoom = 12; // samples a ramp (1 ms) and its bounce may take after an edge
constexpr int kRampRoom = 4;  // samples on either side of a change that a ramp may take
// Bounce falls back for at most this many samples in a row; a longer run
// back on the old side follows a stray sample, not an edge.
constexpr int kBounceRun = 2;
// Worn contacts fall back for up to this many samples at a time, a few
// times, within kEdgeRoom of their first sample past halfway.
constexpr int kLongBounce = 3;
constexpr int kLongBounces = 3;
// A lone sample past halfway that the level then comes back from to within
// this many noise deviations of where it stood just before is a stray (of
// the edge before), not the edge: bounce after an edge springs back only
// part of the way, or onto a ramp.
constexpr double kStray = 4;
// An edge whose samples past halfway end within this share of its step (and
// the noise) of the new level has arrived: it may fall back for up to
// twice a bounce's run, the spring back to the old level and a spike.
constexpr double kArrived = 0.15;
// Samples past halfway in a row that show the level holding after an edge.
constexpr int kHoldRun = 3;
constexpr int kMinStage = 5; // half the shortest stage (1 ms): shorter is a spike
// Two stages in a row found this short are a pulse's or a step's bounce,
// not a tap change: each lasts 1 ms or more, and its markers are off by a
// sample or two at most.
constexpr int kShortStage = 9;
// The running median's half width: bounce of up to 4 samples goes. When
// that finds nothing, a wider one, which still keeps every stage of 1 ms.
constexpr int kMedianHalf = 4;
constexpr int kWideMedianHalf = 6;
// A level step is real when it stands this many noise deviations clear; far
// beyond what the noise of a flat phase produces between block means.
constexpr double kSignificance = 6;
constexpr double kMinStep = 3;   // 0.03 ohm: steps of the last digits are no stages
constexpr double kQuantum = 0.3; // the noise is never taken below the rounding to 0.01 ohm
// A stage lasts at most this long (30 ms, well beyond the 12 ms a tap
// changer takes): longer "stages" are slow changes of some other kind.
constexpr int kMaxStage = 300;
// Within the middle half of a stage the samples keep level: their spread
// (10th to 90th percentile) stays below this share of the smaller step
// beside it. A ramp, a sine or a decay cut into pieces fails this.
constexpr double kLevelSpread = 0.6;
// The five levels must explain the transition's samples this many times
// better (in squared error) than a smooth curve, a cubic through them.
constexpr double kSmoothRatio = 4;
constexpr double kBeyond = 3; // noise deviations an inner level may stray to the steady side
constexpr int kSideRoom = 50; // steady samples on either side in that comparison, at least
// Samples on either side of an instant whose median tells the level there:
// more than twice the longest bounce, less than the shortest stage.
constexpr int kCheckRoom = 8;
// A run of a sample or two this many noise deviations off both its
// neighbours is an excursion, not the level.
constexpr double kExcursion = 5;

inline double MedianOf(const qint32* x, int from, int to) {
    return double(MiddleOf(x + from, to - from));
}

// A running median of 2 * half + 1: contact bounce and wild samples of up
// to `half` samples vanish, while steps and ramps, and stages longer than
// `half`, stay exactly where they are.
inline std::vector<qint32> Despiked(const qint32* x, int count, int half) {
    std::vector<qint32> out(static_cast<size_t>(count));
    RunningMedians(x, count, half, out.data());
    return out;
}

} // namespace markers
