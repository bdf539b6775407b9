#include "MarkerFinder.h"

#include "Analysis.h"
#include "BounceFill.h"
#include "BounceSplit.h"
#include "EdgeFit.h"
#include "FivePieces.h"
#include "MarkerRules.h"
#include "Medians.h"
#include "StageFits.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The method: a tap change is five levels in a row (old tap, resistor,
// bridging, resistor, new tap), so the samples are split into the five pieces
// that fit them best in least squares, found exactly by dynamic programming.
// First coarsely, on means of 16-sample blocks over the whole window, with
// the two steady pieces as lines (a slow drift costs nothing): that finds
// where the transition is. Then finely, on sample pairs around it, where a
// few samples on either side of each change go uncharged, so a ramp or a
// bounce does not draw a piece to itself instead of a short stage. Both run
// on the samples with their excursions of one or two samples taken out
// (bounce, impulses, chatter) and then a running median, which keeps steps
// and ramps in place (of 9, and of 13 when that finds no transition: both
// kinds of bounce after one contact can outlast the first). Each instant is
// then read off the raw samples: the first sample past halfway between the
// two pieces' levels, and not far beyond the new one, that the level mostly
// keeps to afterwards without falling back for longer than it held; unless
// another instant fits the samples around the edge better as the old level,
// a ramp and the new level, each sample's misfit capped (bounce inside a
// ramp, a stray of chatter just before a slow edge). Whether this is a
// transition at all is decided against the noise and what the fit leaves
// unexplained: every step must stand well clear of it; every stage
// last at least half the shortest stage a tap changer makes and at most 30
// ms; each long stage keep level in its later half; no step of the median
// level between the markers; the stages and the bridging level lie beyond the
// steady levels, and the steps turn at every instant; and the five levels
// explain the samples around the transition clearly better than a smooth
// curve (a ramp, a decay, a slow swing). How far the weakest of these clears
// its bar is the quality.
//
// The five-piece fit is in FivePieces.cpp, the samples with their bounce
// taken out or filled in in BounceFill.cpp, the reasons' words in
// MarkerDecline.cpp.

using namespace markers;

namespace {

// Standard deviation of the noise from the first differences: a median, so
// the few differences at edges and spikes do not count.
double NoiseOf(const qint32* x, int count) {
    return 1.4826 * double(DifferenceSpread(x, count)) / std::sqrt(2.0);
}

// The placed instants, checked against the raw samples: nowhere from the
// old tap's level to the new one's, clear of the markers and what follows
// them, does the median level step by half the smallest step. A stage the
// segmentation missed shows here, rather than as markers tens of samples
// off.
bool EdgesHold(const qint32* raw, int count, const FoundMarkers& found) {
    std::array<int, 6> at{0, found.t[0] - 1, found.t[1] - 1, found.t[2] - 1, found.t[3] - 1, count};
    double smallest = std::numeric_limits<double>::infinity();
    for (int e = 0; e < 4; ++e)
        smallest = std::min(smallest, std::abs(found.levels[e + 1] - found.levels[e]));
    // Windows that hold no marker: from one stage's start, or the steady
    // side's, to the next, the level keeps within half the smallest step.
    const int from = std::max(0, at[1] - kSideRoom), to = std::min(count, at[4] + kSideRoom);
    if (to - from < 2 * kCheckRoom)
        return true;
    // The median of [i, i + kCheckRoom) for every i, once.
    std::vector<qint32> median(size_t(to - from - kCheckRoom + 1));
    WindowMedians(raw, from, to, kCheckRoom, median.data());
    for (int i = from + kCheckRoom; i + kCheckRoom <= to; ++i) {
        bool across = false;
        for (int k = 1; k <= 4; ++k)
            across = across ||
                     (i + kCheckRoom + kEdgeRoom > at[k] && i - kCheckRoom - kEdgeRoom < at[k]);
        if (across)
            continue;
        const double after = median[size_t(i - from)],
                     before = median[size_t(i - kCheckRoom - from)];
        if (std::abs(after - before) > smallest / 2)
            return false;
    }
    return true;
}

// The transition as the running median of 2 * half + 1 shows its pieces
// and levels; the instants from the raw samples.
// `misread` tells when it found none because the pieces read a stage where
// there is none or missed one (stage lengths, a step between the markers,
// steps that do not turn), as bounce that outlasts the median does.
// `turning` (1, 2) has the fine pieces' steps turn, as FinePieces' `rise`;
// `farthest` reads a short stage's level where it heads.
// `resplit` (1, 2) reads the last (1) or the first contact's (2) bounce,
// taken for a stage, as bounce (ResplitBounce).
std::optional<FoundMarkers> FindThrough(const qint32* raw, int count, double noise,
                                        const std::vector<qint32>& cleaned, int half, bool* misread,
                                        MarkerDecline* why, const Bounceless* bounceless = nullptr,
                                        int turning = 0, bool farthest = false, int resplit = 0,
                                        const qint32* levelSource = nullptr) {
    const std::vector<qint32> smooth = Despiked(cleaned.data(), count, half);
    const qint32* x = smooth.data();
    // The stages' levels: on the pieces' samples, or on those given.
    const qint32* lx = levelSource ? levelSource : x;
    // The steps from and to the steady levels are the largest: the coarse
    // pieces find where the transition is, the fine ones its stages.
    const std::array<int, 4> coarse = CoarsePieces(x, count);
    {
        // A phase without a step clear of the noise has no transition; say so
        // before the fine work, which would search the whole window.
        const double clear = std::max(kMinStep, kSignificance * noise);
        std::array<int, 6> piece{0, coarse[0], coarse[1], coarse[2], coarse[3], count};
        double before = MedianOf(x, piece[0], piece[1]);
        bool step = false;
        for (int k = 1; k < 5; ++k) {
            const double level = MedianOf(x, piece[k], piece[k + 1]);
            step = step || std::abs(level - before) >= clear;
            before = level;
        }
        if (!step) {
            *why = MarkerDecline::StepsTooSmall;
            return std::nullopt;
        }
    }
    // Stages far longer than a tap changer's: some slow change, not one.
    if (coarse[3] - coarse[0] > 3 * kMaxStage + 2 * kBlock) {
        *why = MarkerDecline::StageTooLong;
        return std::nullopt;
    }
    int rise = 0;
    if (turning) {
        int middle = 0;
        rise = StagesAbove(x, count, &middle) ? turning : -turning;
    }
    const std::array<int, 4> fine = FinePieces(x, std::max(0, coarse[0] - kFineRoom),
                                               std::min(count, coarse[3] + kFineRoom), rise, noise);
    std::array<int, 6> edge{}; // first samples of the pieces, 0-based, and the end
    for (int k = 0; k < 4; ++k)
        edge[k + 1] = fine[k];
    edge[5] = count;
    if (resplit && !ResplitBounce(x, edge, resplit)) {
        *why = MarkerDecline::NoBridging;
        return std::nullopt;
    }

    FoundMarkers found;
    found.noise = noise;
    // The steady levels as lines next to the transition, clear of its edges.
    const int oldEnd = edge[1] - kEdgeRoom > 1 ? edge[1] - kEdgeRoom : edge[1];
    const Line oldTap = LineOf(x, 0, oldEnd);
    found.levels[0] = oldTap.At(edge[1] - 1);
    for (int k = 1; k <= 3; ++k) {
        const int margin = std::min(kEdgeRoom / 2, (edge[k + 1] - edge[k]) / 4);
        const int from = edge[k] + margin, to = edge[k + 1] - margin;
        found.levels[k] = from < to ? MedianOf(lx, from, to) : MedianOf(lx, edge[k], edge[k + 1]);
    }
    // A short stage can be mostly the ramp or the settling of its edge and
    // the bounce of its contact: its median falls short of where it is
    // heading. Where the steps are read as turning, or `farthest` asks, its
    // level is the farthest its later half reaches, away from the steady
    // levels for a resistor stage, toward them for the bridging one.
    if (rise != 0 || farthest) {
        int middle = 0;
        const int above = rise != 0 ? (rise > 0 ? 1 : -1) : StagesAbove(x, count, &middle) ? 1 : -1;
        for (int k = 1; k <= 3; ++k) {
            const int length = edge[k + 1] - edge[k];
            if (length >= 2 * kEdgeRoom)
                continue;
            const int way = k == 2 ? -above : above;
            double farthest = found.levels[k];
            for (int i = edge[k] + length / 2; i < edge[k + 1]; ++i)
                farthest = way * (lx[i] - farthest) > 0 ? lx[i] : farthest;
            found.levels[k] = farthest;
        }
    }
    const int newStart = edge[4] + kEdgeRoom < count - 1 ? edge[4] + kEdgeRoom : edge[4];
    const Line newTap = LineOf(x, newStart, count);
    found.levels[4] = newTap.At(edge[4]);
    // What the five levels leave unexplained, as a deviation: besides the
    // noise, ripple and whatever else wanders that is not a stage.
    {
        std::vector<double> rest;
        rest.reserve(size_t(count));
        for (int k = 0; k < 5; ++k)
            for (int i = edge[k]; i < edge[k + 1]; ++i)
                rest.push_back(std::abs(raw[i] - (k == 0   ? oldTap.At(i)
                                                  : k == 4 ? newTap.At(i)
                                                           : found.levels[k])));
        found.noise = std::max(noise, 1.4826 * MiddleOf(rest.data(), int(rest.size()), noise / 64));
    }

    int previous = -1;
    for (int e = 0; e < 4; ++e) {
        const double a = found.levels[e], b = found.levels[e + 1];
        const double step = std::abs(b - a);
        if (step < std::max(kMinStep, kSignificance * found.noise)) {
            *why = MarkerDecline::StepsTooSmall;
            return std::nullopt;
        }
        const double mid = (a + b) / 2, dir = b > a ? 1 : -1;
        // Past halfway, and not far beyond the new level: there a sample
        // springs back toward the level before the last edge, which in a tap
        // change lies on that side (the steps turn at every instant).
        const double beyond = step / 2 + kBeyond * noise;
        const auto past = [&](int i) {
            return dir * (raw[i] - mid) >= 0 && dir * (raw[i] - b) <= beyond;
        };
        // From the middle of the piece before to the middle of the piece after.
        const int lo = std::max(previous + 1, (edge[e] + edge[e + 1]) / 2);
        const int hi = std::min(count - 1, (edge[e + 1] + edge[e + 2]) / 2);
        if (lo > hi) {
            *why = MarkerDecline::StageTooShort;
            return std::nullopt;
        }
        // The first sample past halfway that the level then mostly keeps
        // to: a bounce after the edge does not delay it, and a bounce of the
        // edge before, which falls back at once, does not advance it.
        // Soon after the first contact it may still bounce: a return toward
        // the old tap's level, which lies beyond the bridging one, can land
        // past halfway of the bridging edge. Samples there that fall back
        // again, short of the new level or all the way to the stage's (the
        // bridging contact's own bounce springs back only part of the way),
        // are that bounce, not the edge; nor is an instant fitted on them.
        const auto firstContactBounce = [&](int i) {
            if (e != 1 || i - previous >= kEdgeRoom)
                return false;
            int group = 0;
            bool near = false;
            for (; i + group <= hi && past(i + group); ++group)
                near = near || std::abs(raw[i + group] - b) <= kArrived * step + kStray * noise;
            return i + group <= hi && group <= kLongBounce &&
                   (!near || std::abs(raw[i + group] - a) <= kStray * noise);
        };
        // Back over the bounce of the first or the last contact: an earlier
        // sample past halfway, the level before it holding for longer than
        // a bounce, with nothing between but runs back of a bounce's
        // length, a few, within kEdgeRoom. The contact first closed there.
        // (At the bridging edges such a run back is the stage before still
        // holding after a stray of chatter.)
        const auto backOverBounce = [&](int split) {
            for (int k = split - 1, returns = 0;
                 (e == 0 || e == 3) && k >= lo && returns < kLongBounces; ++returns) {
                int in = 0, out = 0;
                while (k - in >= lo && !past(k - in))
                    ++in;
                while (k - in - out >= lo && past(k - in - out))
                    ++out;
                const int first = k - in - out + 1;
                // A run back longer than a worn contact's: its return with a
                // spike of bounce beside it, where the samples out before it
                // show that the edge has come: the last of them has arrived
                // at the new level, or a ramp leads to them.
                bool joined = false;
                if (in > kLongBounce && in <= kLongBounce + kBounceRun && out > 0 && first > lo) {
                    const bool arrived =
                        std::abs(raw[first + out - 1] - b) <= kArrived * step + kStray * noise;
                    joined = arrived ||
                             dir * (raw[first - 1] - a) > std::max(kMinStep, kSignificance * noise);
                }
                if (in == 0 || (in > kLongBounce && !joined) || out == 0 ||
                    split - first >= kEdgeRoom)
                    break;
                int hold = 0;
                while (first - 1 - hold >= lo && hold <= kLongBounce && !past(first - 1 - hold))
                    ++hold;
                if (hold > kLongBounce) {
                    split = first;
                    break;
                }
                k = first - 1;
            }
            return split;
        };
        int split = -1;
        if (bounceless) {
            // The first sample past halfway where the level, its bounce
            // filled in, then holds.
            const std::vector<qint32>& filled = dir > 0 ? bounceless->rising : bounceless->falling;
            for (int i = lo; i + kHoldRun <= hi + 1 && split < 0; ++i) {
                bool holds = past(i) && !firstContactBounce(i);
                for (int k = i; holds && k < i + kHoldRun; ++k)
                    holds = dir * (filled[size_t(k)] - mid) >= 0;
                if (holds)
                    split = i;
            }
            if (split < 0) {
                *why = MarkerDecline::Unplaced;
                return std::nullopt;
            }
            split = backOverBounce(split);
            found.t[e] = split + 1;
            previous = split;
            continue;
        }
        for (int i = lo; i <= hi && split < 0; ++i) {
            if (!past(i))
                continue;
            const int end = std::min(count, i + kEdgeRoom);
            int kept = 0;
            for (int k = i; k < end; ++k)
                kept += past(k);
            // The samples past halfway from i on, and the run back after them.
            int group = 0, back = 0;
            while (i + group <= hi && past(i + group))
                ++group;
            while (i + group + back <= hi && !past(i + group + back))
                ++back;
            // A longer run back follows an edge that has reached its new
            // level: the spring back to the old level and a spike together.
            const bool arrived =
                group >= kBounceRun && back <= 2 * kBounceRun &&
                std::abs(raw[i + group - 1] - b) <= kArrived * step + kStray * noise;
            if (2 * kept < end - i || (back > kBounceRun && back > group && !arrived) ||
                firstContactBounce(i))
                continue;
            // A stray: one sample out, then back to the very level the
            // samples stood on before it.
            if (group == 1 && back > 0 && i > 0 && !past(i - 1)) {
                const int n = std::min(back, kBounceRun);
                double after = 0;
                for (int k = 0; k < n; ++k)
                    after += raw[i + group + k];
                if (std::abs(after / n - raw[i - 1]) <= kStray * noise)
                    continue;
            }
            // And no later run back, before the level holds, that is longer
            // than a bounce and than all the samples past halfway so far: the
            // level before the edge still holding.
            bool holds = true;
            for (int k = i + group + back, outSoFar = group; holds && k < end && k <= hi;) {
                int out = 0, in = 0;
                while (k + out <= hi && past(k + out))
                    ++out;
                if (out >= kHoldRun)
                    break;
                while (k + out + in <= hi && !past(k + out + in))
                    ++in;
                outSoFar += out;
                holds = in <= kBounceRun || in < outSoFar;
                k += out + in;
            }
            if (holds)
                split = i;
        }
        if (split < 0) {
            // None: the split with the fewest samples on the wrong side of halfway.
            int wrong = 0;
            for (int i = lo; i <= hi; ++i)
                wrong += !past(i);
            int best = wrong;
            split = lo;
            for (int i = lo; i < hi; ++i) {
                wrong += past(i) ? 1 : -1;
                if (wrong < best) {
                    best = wrong;
                    split = i + 1;
                }
            }
        }
        if (const int fitted = FittedSplit(raw, lo, hi, split, a, b, noise, kEdgeRoom);
            !firstContactBounce(fitted))
            split = fitted;
        split = backOverBounce(split);
        found.t[e] = split + 1; // 1-based sample index
        previous = split;
    }
    for (int e = 1; e < 4; ++e) {
        const int length = found.t[e] - found.t[e - 1];
        if (length < kMinStage || length > kMaxStage) {
            *misread = true;
            *why = length < kMinStage ? MarkerDecline::StageTooShort : MarkerDecline::StageTooLong;
            return std::nullopt;
        }
    }
    for (int e = 2; e < 4; ++e)
        if (found.t[e] - found.t[e - 1] < kShortStage &&
            found.t[e - 1] - found.t[e - 2] < kShortStage) {
            *misread = true;
            *why = MarkerDecline::StageTooShort;
            return std::nullopt;
        }
    if (!EdgesHold(raw, count, found)) {
        *misread = true;
        *why = MarkerDecline::ExtraStep;
        return std::nullopt;
    }
    // In a tap change the resistors add to the circuit: the two stages and
    // the bridging level (the two in parallel) all lie beyond both steady
    // levels, on one side (give or take the noise). A ringing or a swing
    // about the level does not.
    {
        const double dir = found.levels[1] > found.levels[0] ? 1 : -1;
        const double steady = dir > 0 ? std::max(found.levels[0], found.levels[4])
                                      : std::min(found.levels[0], found.levels[4]);
        for (int k = 1; k <= 3; ++k)
            if (dir * (found.levels[k] - steady) < -kBeyond * noise) {
                *why = MarkerDecline::NoBridging;
                return std::nullopt;
            }
        // And each resistor stage lies beyond the bridging level too, both
        // in series with one branch where bridging has both in parallel: the
        // steps turn at every instant. Two steps one way are a stage missed.
        for (int e = 1; e < 4; ++e)
            if ((found.levels[e + 1] - found.levels[e]) * (found.levels[e] - found.levels[e - 1]) >=
                0) {
                *misread = true;
                *why = MarkerDecline::NoBridging;
                return std::nullopt;
            }
    }
    // Both levels beside a stage lie on one side of it, and so do its
    // contacts' ramps and bounce. Samples that run on past it, away from
    // both, by more than the larger step beside it for longer than a worn
    // contact's bounce are a slow edge going through, or the stage itself
    // with its level read on a bounce: misread either way.
    for (int k = 1; k <= 3; ++k) {
        const double level = found.levels[k];
        const double side = found.levels[k - 1] > level ? 1 : -1;
        const double bar =
            std::max(std::abs(found.levels[k - 1] - level), std::abs(found.levels[k + 1] - level));
        for (int i = found.t[k - 1] - 1, run = 0; i < found.t[k] - 1; ++i) {
            run = side * (raw[i] - level) < -bar ? run + 1 : 0;
            if (run > kLongBounce) {
                *misread = true;
                *why = MarkerDecline::StageNotLevel;
                return std::nullopt;
            }
        }
    }
    std::array<double, 4> steps{};
    for (int e = 0; e < 4; ++e)
        steps[e] = std::abs(found.levels[e + 1] - found.levels[e]);
    double quality = *std::min_element(steps.begin(), steps.end()) /
                     std::max(kMinStep, kSignificance * found.noise);
    MarkerDecline weakest = MarkerDecline::StepsTooSmall;
    // Each stage keeps its level in its middle half.
    for (int k = 1; k <= 3; ++k) {
        // Its later half, less the last quarter: past the bounce and the
        // settling of the edge before, short of the ramp of the edge after.
        const int from = found.t[k - 1] - 1, to = found.t[k] - 1, length = to - from;
        // A short stage is all bounce and edges: the smooth curve judges it.
        if (length < 2 * kEdgeRoom)
            continue;
        const double spread = SpreadOf(x, from + length / 2, to - length / 4);
        const double beside = std::min(steps[k - 1], steps[k]);
        if (const double q = spread > 0 ? kLevelSpread * beside / spread : 1e9; q < quality) {
            quality = q;
            weakest = MarkerDecline::StageNotLevel;
        }
    }
    // The five levels against a smooth curve over the transition and as much
    // again on either side, both charged on the same samples: those clear of
    // the edges, where a ramp or a settling level is on its way.
    {
        const int span = found.t[3] - found.t[0];
        const int side = std::max(span / 2, kSideRoom);
        const int from = std::max(0, found.t[0] - 1 - side);
        const int to = std::min(count, found.t[3] - 1 + side);
        const int shortest =
            std::min({found.t[1] - found.t[0], found.t[2] - found.t[1], found.t[3] - found.t[2]});
        // After an edge its bounce and settling, before it its ramp.
        const int room = std::min(kRampRoom + 2, shortest / 4);
        const int after = std::min(kEdgeRoom, shortest / 2);
        // Where a bounce was read as a stage, the first and the last contact
        // bounce for up to kEdgeRoom however short the stage beside.
        const int contact = resplit ? kEdgeRoom : after;
        const auto clear = [&](int i) {
            for (int e = 0; e < 4; ++e) {
                const int since = i - (found.t[e] - 1);
                if (since >= -room && since <= (e == 0 || e == 3 ? contact : after))
                    return false;
            }
            return true;
        };
        double levelError = 0;
        for (int i = from; i < to; ++i) {
            if (!clear(i))
                continue;
            int k = 0;
            while (k < 4 && i >= found.t[k] - 1)
                ++k;
            const double fit = k == 0   ? oldTap.At(std::min(i, edge[1] - 1))
                               : k == 4 ? newTap.At(std::max(i, edge[4]))
                                        : found.levels[k];
            levelError += (x[i] - fit) * (x[i] - fit);
        }
        const double curveError = CubicError(x, from, to, clear);
        if (const double q = curveError / (kSmoothRatio * std::max(levelError, 1.0)); q < quality) {
            quality = q;
            weakest = MarkerDecline::SmoothCurve;
        }
    }
    found.quality = quality;
    if (quality < 1) {
        *why = weakest;
        return std::nullopt;
    }
    *why = MarkerDecline::None;
    return found;
}

} // namespace

MarkerSearch SearchMarkers(const qint32* raw, int count) {
    MarkerSearch search;
    if (count < 5 * kBlock) {
        search.declined = MarkerDecline::TooFewSamples;
        return search;
    }
    const double noise = std::max(kQuantum, NoiseOf(raw, count));
    const std::vector<qint32> cleaned = WithoutExcursions(raw, count, noise);
    // A transition found with a short stage: read once more with each short
    // stage's level where it heads, and those markers when that reading
    // finds the transition too.
    const auto refined = [&](const std::vector<qint32>& signal, int half, const Bounceless* b) {
        const auto& t = search.found->t;
        if (std::min({t[1] - t[0], t[2] - t[1], t[3] - t[2]}) >= 2 * kEdgeRoom)
            return;
        bool again = false;
        MarkerDecline why = MarkerDecline::None;
        if (auto closer = FindThrough(raw, count, noise, signal, half, &again, &why, b, 0, true))
            search.found = closer;
    };
    bool misread = false;
    search.found = FindThrough(raw, count, noise, cleaned, kMedianHalf, &misread, &search.declined);
    if (search.found) {
        refined(cleaned, kMedianHalf, nullptr);
        return search;
    }
    // Whether a reading found steps that do not turn: a stage missed and
    // another read on a contact's ramp or bounce.
    bool unturned = misread && search.declined == MarkerDecline::NoBridging;
    // Contacts that bounce longer or more often than the median hides: the
    // pieces and the instants read with the bounce filled in. Only where
    // something bounces do the two fillings part: on a ramp, a decay, a
    // clean step or a lone spike they agree to within the noise.
    const Bounceless bounceless = BouncelessOf(raw, count);
    bool parted = false;
    for (size_t i = 0; i < bounceless.rising.size() && !parted; ++i)
        parted = std::abs(bounceless.rising[i] - bounceless.falling[i]) > kSignificance * noise;
    std::vector<qint32> filled;
    if (parted) {
        filled = ContactsFilled(bounceless, cleaned, count);
        MarkerDecline worn = MarkerDecline::None;
        bool wornMisread = false;
        search.found =
            FindThrough(raw, count, noise, filled, kMedianHalf, &wornMisread, &worn, &bounceless);
        if (search.found) {
            refined(filled, kMedianHalf, &bounceless);
            search.declined = MarkerDecline::None;
            return search;
        }
        // Declined twice: the first reading's reason, unless the second read
        // the levels through the bounce and still could not place its edges
        // or their stages: then the rule that failed there.
        if (worn == MarkerDecline::Unplaced || wornMisread)
            search.declined = worn;
        unturned = unturned || (wornMisread && worn == MarkerDecline::NoBridging);
    }
    // Both kinds of bounce after one contact together can outlast the
    // median of 9 and read as a short stage beside a stage missed; a wider
    // median, which still keeps every stage of 1 ms, sees past them.
    if (misread) {
        MarkerDecline wide = MarkerDecline::None;
        bool wideMisread = false;
        search.found =
            FindThrough(raw, count, noise, cleaned, kWideMedianHalf, &wideMisread, &wide);
        if (search.found) {
            refined(cleaned, kWideMedianHalf, nullptr);
            search.declined = MarkerDecline::None;
            return search;
        }
        unturned = unturned || (wideMisread && wide == MarkerDecline::NoBridging);
    }
    // A worn contact's returns beside a short stage can outlast the median
    // of 9 even with the bounce filled in: the filled samples through the
    // wider median as well.
    if (parted) {
        MarkerDecline wornWide = MarkerDecline::None;
        bool wornWideMisread = false;
        search.found = FindThrough(raw, count, noise, filled, kWideMedianHalf, &wornWideMisread,
                                   &wornWide, &bounceless);
        if (search.found) {
            refined(filled, kWideMedianHalf, &bounceless);
            search.declined = MarkerDecline::None;
            return search;
        }
    }
    // A short stage that is mostly its contact's ramp and bounce can lose
    // its piece to a long bounce or settling elsewhere, and the steps then
    // do not turn: the fine pieces once more, each starting only where the
    // level does not clearly move against its step; then only where it
    // clearly moves its step's way (a bounce filled in moves neither way).
    // The reason stays that of the readings before when these find none.
    for (int turning = 1; unturned && turning <= 2 && !search.found; ++turning) {
        MarkerDecline turned = MarkerDecline::None;
        bool turnedMisread = false;
        search.found =
            FindThrough(raw, count, noise, parted ? filled : cleaned, kMedianHalf, &turnedMisread,
                        &turned, parted ? &bounceless : nullptr, turning);
        if (search.found)
            search.declined = MarkerDecline::None;
    }
    // First and bridging stages of about 1 ms covered by bounce: the filled
    // samples through the wider median find their pieces, but the median
    // reads their levels between those beside them. The levels once more on
    // the samples themselves, a short stage's where it heads, and its
    // instants where the samples, not the filled ones, cross halfway (the
    // filling takes a stage's head before a return for a spike).
    if (unturned && parted && !search.found) {
        MarkerDecline covered = MarkerDecline::None;
        bool coveredMisread = false;
        search.found = FindThrough(raw, count, noise, filled, kWideMedianHalf, &coveredMisread,
                                   &covered, nullptr, 0, true, 0, cleaned.data());
        if (search.found)
            search.declined = MarkerDecline::None;
    }
    // A stage of 1 to 2 ms covered by bounce can lose its piece to the last
    // or the first contact's bounce, read as a stage that does not turn: the
    // pieces once more with that bounce given to its contact's level and
    // the missing stage split off where one split explains most.
    for (int which = 1; unturned && which <= 2 && !search.found; ++which)
        for (int pass = 0; pass < (parted ? 2 : 1) && !search.found; ++pass) {
            MarkerDecline resplit = MarkerDecline::None;
            bool resplitMisread = false;
            search.found = FindThrough(raw, count, noise, pass ? filled : cleaned, kMedianHalf,
                                       &resplitMisread, &resplit, pass ? &bounceless : nullptr, 0,
                                       false, which);
            if (search.found)
                search.declined = MarkerDecline::None;
        }
    return search;
}

std::optional<FoundMarkers> FindMarkers(const qint32* raw, int count) {
    return SearchMarkers(raw, count).found;
}

MarkerSearch SearchMarkers(const TestRecord& record, int phase) {
    return SearchMarkers(record.WaveOf(phase).data(), kSampleCount);
}

std::optional<FoundMarkers> FindMarkers(const TestRecord& record, int phase) {
    return SearchMarkers(record, phase).found;
}

std::array<MarkerSearch, 3> SearchDrawnMarkers(const TestRecord& record) {
    const auto drawn = DrawnPhases(record.params.iSwitchType, record.params.iTestMode);
    std::array<MarkerSearch, 3> searches;
    for (int p = 0; p < 3; ++p)
        if (drawn[p])
            searches[p] = SearchMarkers(record, kPhaseA + p);
    return searches;
}

std::array<std::optional<FoundMarkers>, 3> FindDrawnMarkers(const TestRecord& record) {
    const auto searches = SearchDrawnMarkers(record);
    std::array<std::optional<FoundMarkers>, 3> found;
    for (int p = 0; p < 3; ++p)
        found[p] = searches[p].found;
    return found;
}

QString FoundPhasesText(const std::array<bool, 3>& drawn, const std::array<bool, 3>& found) {
    QStringList placed, missed;
    for (int p = 0; p < 3; ++p)
        if (drawn[p])
            (found[p] ? placed : missed) << QString(QChar(u'A' + p));
    QString text;
    if (!placed.isEmpty())
        text = placed.join(QCoreApplication::translate("MarkerFinder", "、")) +
               QCoreApplication::translate("MarkerFinder", " 已自动定位");
    if (!missed.isEmpty())
        text += (text.isEmpty() ? QString() : QCoreApplication::translate("MarkerFinder", "，")) +
                missed.join(QCoreApplication::translate("MarkerFinder", "、")) +
                QCoreApplication::translate("MarkerFinder", " 无跳变");
    return text;
}
