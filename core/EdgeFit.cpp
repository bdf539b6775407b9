// The instant of one edge, fitted on the samples around it.
#include "EdgeFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Fitting an edge: a sample's misfit counts up to this share of the step,
// or this many noise deviations; one falling back after the instant, this
// share of that.
constexpr double kFitCap = 0.25;
constexpr double kFitNoiseCap = 3;
constexpr double kFitBounce = 0.6;
constexpr int kMaxRoom = 32; // samples each side, at most

} // namespace

int FittedSplit(const qint32* raw, int lo, int hi, int split, double a, double b, double noise,
                int room) {
    const double step = b - a;
    room = std::min(room, kMaxRoom);
    const int from = std::max(lo, split - room), to = std::min(hi, split + room);
    if (to - from < 2 || step == 0)
        return split;
    const int n = to - from + 1;
    const double cap = std::max(kFitCap, kFitNoiseCap * noise / std::abs(step));
    const double back = kFitBounce * cap;
    std::array<double, 2 * kMaxRoom + 1> p{};
    // The misfits of the old level and the new one, summed up to each sample.
    std::array<double, 2 * kMaxRoom + 2> before{}, after{};
    // Bounce springs back toward the old level, never beyond it.
    const auto misfit = [&](double v, double model, bool late) {
        const double r = v - model;
        return std::min(std::abs(r), late && r < 0 && v > -cap ? back : cap);
    };
    for (int k = 0; k < n; ++k) {
        p[size_t(k)] = (raw[from + k] - a) / step;
        before[size_t(k + 1)] = before[size_t(k)] + misfit(p[size_t(k)], 0, false);
        after[size_t(k + 1)] = after[size_t(k)] + misfit(p[size_t(k)], 1, true);
    }
    // The ramps tried at each instant s: `length` samples long, crossing
    // halfway at s - 1 + f; the first sample they cover and the end, from s,
    // and the ramp's level at each sample between, worked out once. The
    // arithmetic is that of every instant: k - (s - 1 + f) is exact (in
    // quarters of a sample), the same for every s at the same distance.
    struct Ramp {
        int first, end;
        std::array<double, 20> model; // at s + first + m
    };
    static const std::vector<Ramp> ramps = [] {
        std::vector<Ramp> r;
        for (const int length : {1, 2, 3, 4, 6, 8, 11, 16})
            for (const double f : {0.25, 0.5, 0.75, 1.0}) {
                Ramp ramp{int(std::floor(f - 1 - length / 2.0)) + 1,
                          int(std::ceil(f - 1 + length / 2.0)),
                          {}};
                const double c = -1 + f; // the crossing, from s
                for (int o = ramp.first; o < ramp.end; ++o)
                    ramp.model[size_t(o - ramp.first)] =
                        std::clamp((o - c) / length + 0.5, 0.0, 1.0);
                r.push_back(ramp);
            }
        return r;
    }();
    // The cost of the instant at sample s (s - from of the window) with a
    // ramp; or, once the sum reaches `bound`, what it has come to. Misfits
    // are never negative and adding one never rounds a sum down, so a cost
    // cut short is as far from beating the bound as the whole.
    const auto cost = [&](int s, const Ramp& ramp, double bound) {
        const int first = std::clamp(s + ramp.first, 0, n);
        const int end = std::clamp(s + ramp.end, first, n);
        double sum = before[size_t(first)] + after[size_t(n)] - after[size_t(end)];
        for (int k = first; k < end && sum < bound; ++k)
            sum += misfit(p[size_t(k)], ramp.model[size_t(k - s - ramp.first)], k >= s);
        return sum;
    };
    // The least cost at s exactly when below `bound`, else one at or above
    // it; the first, the instant with no ramp. A ramp that cannot beat the
    // least at s so far need not be priced to the end either.
    const auto best = [&](int s, double bound) {
        double least = before[size_t(s)] + after[size_t(n)] - after[size_t(s)];
        for (const Ramp& ramp : ramps)
            least = std::min(least, cost(s, ramp, std::min(bound, least)));
        return least;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double kept = best(split - from, kInf);
    double least = kept;
    int at = split;
    // No ramp at s reaches further than these from it: whatever the levels
    // cost outside already bounds every cost at s from below (the sums only
    // grow, and rounding keeps their order).
    static const int reachBefore =
        -std::min_element(ramps.begin(), ramps.end(), [](const Ramp& a, const Ramp& b) {
             return a.first < b.first;
         })->first;
    static const int reachAfter =
        std::max_element(ramps.begin(), ramps.end(), [](const Ramp& a, const Ramp& b) {
            return a.end < b.end;
        })->end;
    // Only an instant below the least so far matters, and only exactly.
    for (int s = 1; s < n; ++s) {
        const double outside = before[size_t(std::max(0, s - reachBefore))] + after[size_t(n)] -
                               after[size_t(std::min(n, s + reachAfter))];
        if (outside >= least)
            continue;
        if (const double v = best(s, least); v < least) {
            least = v;
            at = from + s;
        }
    }
    return at;
}
