/*
 * Builds one synthetic 2688-sample capture from a seed, reproducibly for each (seed, family) pair.
 * For ThirdBounce it sets five levels (old winding, first resistor, the bridging of both branches,
 * second resistor, next winding) and joins them with four raised-cosine edges. Crossing finds the
 * true instants on the clean curve, and Bounce then overwrites samples after some of the edges.
 * Any other family gets a step or pulse of about one resistor, bouncing at its own edges, and
 * leaves truth empty. Noise, ripple and drift are added last, and each sample is rounded and
 * clamped to 0..65535.
 */
#include "ThirdCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Every vector and loop below runs over 1-based indices 1..kLength.
constexpr int kLength = 2688;

struct Dice {
    std::minstd_rand engine;
    // The multiply wraps modulo 2^32 and the family is added after it, so the same seed and family
    // always give the same stream of draws and the same capture.
    explicit Dice(quint32 seed, int family) : engine(seed * 2654435761u + quint32(family) + 1) {}
    double Real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(engine);
    }
    // Both ends are included: Int(1, 3) yields 1, 2 or 3.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool Chance(double p) { return Real(0, 1) < p; }
};

// 0 before the edge, 1 after, a raised cosine `width` samples long between.
double Edge(double t, double width) {
    // For example, with width 4 the value is 0.146 at t = 1 and 0.5 at t = 2.
    if (t <= 0)
        return 0;
    if (t >= width)
        return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / width);
}

// A contact that bounces like a dropped ball after the sample `at` past
// halfway: returns toward `back` that shorten, gaps that widen, all within
// 12 samples of `at`. One return of one sample when not `full`.
void Bounce(std::vector<double>& y, int at, double back, bool full, int before, Dice& dice) {
    // The first gap is 1 or 2 samples for a full bounce and 1 to 4 otherwise; a full bounce makes
    // 1 to 3 returns of 1 to 3 samples each.
    int gap = dice.Int(1, full ? 2 : 4), length = full ? dice.Int(1, 3) : 1;
    int returns = full ? dice.Int(1, 3) : 1;
    // Each pass overwrites `length` samples from n. The next return is then 0 or 1 sample shorter
    // (never under 1) and its gap 0 to 2 wider (at most 4). Example: at 100, gap 2, length 3
    // covers 102..104; a gap of 3 puts the next return at 107.
    for (int n = at + gap; returns > 0; --returns) {
        // This stops before a return would end past at + 11 or reach `before`, which keeps it
        // inside its own stage.
        if (n + length - 1 > at + 11 || n + length > before)
            break;
        const double height = dice.Real(0.5, 1.0);
        for (int m = n; m < n + length; ++m)
            y[size_t(m - 1)] -= (y[size_t(m - 1)] - back) * height;
        n += length;
        length = std::max(1, length - dice.Int(0, 1));
        gap = std::min(4, gap + dice.Int(0, 2));
        n += gap;
    }
}

// The first sample at or past halfway from `from`, searching from `start`.
int Crossing(const std::vector<double>& y, int start, double from, double to) {
    const double mid = (from + to) / 2;
    int n = start;
    // Rising means the first sample at or above mid, falling the first at or below it. With no
    // crossing the search stops at kLength, so the result always lies in start..kLength, and start
    // must be at least 1.
    while (n < kLength && (to > from ? y[size_t(n - 1)] < mid : y[size_t(n - 1)] > mid))
        ++n;
    return n;
}

} // namespace

ThirdCapture MakeThirdCapture(int family, quint32 seed, double noisePercent) {
    Dice dice(seed, family);
    ThirdCapture out;
    // A winding of 0.6 to 25 ohm, resistors of 1 to 20 ohm each.
    const double old = dice.Real(60, 2500), next = old * dice.Real(0.92, 1.08);
    const double ra = dice.Real(100, 2000), rb = ra * dice.Real(0.6, 1.6);
    // The bridging level adds ra and rb in parallel to the mean of the two windings; for example,
    // ra = rb = 1000 adds 500.
    std::array<double, 5> level{old, old + ra, (old + next) / 2 + ra * rb / (ra + rb), next + rb,
                                next};
    const bool falling = dice.Chance(0.5);
    if (falling) {
        const double top = *std::max_element(level.begin(), level.end());
        for (double& v : level)
            v = top + old - v;
    }
    // The smallest of the four steps scales the noise, ripple and drift below.
    double smallest = 1e9;
    for (int k = 0; k < 4; ++k)
        smallest = std::min(smallest, std::abs(level[k + 1] - level[k]));

    std::vector<double> y(kLength, level[0]);
    if (family == ThirdBounce) {
        std::array<int, 4> start{};
        // The edges start 40 to 900 samples in and follow each other 10 to 120 samples apart, so
        // the last one starts by sample 1260.
        start[0] = dice.Int(40, 900);
        for (int k = 1; k < 4; ++k)
            start[k] = start[k - 1] + dice.Int(10, 120);
        const double width = dice.Real(1, 10);
        for (int n = 1; n <= kLength; ++n) {
            double v = level[0];
            for (int k = 0; k < 4; ++k)
                v += (level[k + 1] - level[k]) * Edge(n - start[k], std::min(width, 5.0 + k));
            y[size_t(n - 1)] = v;
        }
        // The copy is taken before any bounce, so the truth instants come from the unbounced
        // curve.
        const std::vector<double> clean = y;
        std::array<int, 4> truth{};
        for (int k = 0; k < 4; ++k)
            truth[k] = Crossing(clean, std::max(start[k], k ? truth[k - 1] + 1 : 1), level[k],
                                level[k + 1]);
        // The first and last edges always get a full bounce. A middle edge gets a single
        // one-sample return with chance 0.3, bounded by the start of the next edge.
        for (int k = 0; k < 4; ++k)
            if (k == 0 || k == 3 || dice.Chance(0.3))
                Bounce(y, truth[k], level[k], k == 0 || k == 3, k < 3 ? start[k + 1] : kLength,
                       dice);
        out.truth = truth;
    } else {
        // A step, or a pulse of 1 to 30 ms, of about a resistor, bouncing.
        const double size = ra * dice.Real(0.1, 2) * (falling ? -1 : 1);
        const int at = dice.Int(40, kLength - 340), width = dice.Int(10, 300);
        const bool pulse = dice.Chance(0.5);
        const double edge = dice.Real(1, 10);
        const double base = falling ? old - size : old;
        for (int n = 1; n <= kLength; ++n)
            y[size_t(n - 1)] =
                base + size * (Edge(n - at, edge) - (pulse ? Edge(n - at - width, edge) : 0));
        // Noise is scaled to this step, since the five levels are not used here.
        smallest = std::abs(size);
        const std::vector<double> clean = y;
        const int up = Crossing(clean, at, base, base + size);
        // The rising edge bounces back toward base, kept before the pulse's own falling edge
        // begins.
        Bounce(y, up, base, true, pulse ? at + width : kLength, dice);
        if (pulse)
            Bounce(y, Crossing(clean, at + width, base + size, base), base + size, true, kLength,
                   dice);
    }

    // Noise of four uniforms summed (near Gaussian, bounded), ripple, drift.
    const double sigma = smallest * noisePercent / 100;
    const double ripple = dice.Chance(0.5) ? smallest * dice.Real(0, 0.02) : 0;
    const double drift = dice.Chance(0.5) ? smallest * dice.Real(-0.5, 0.5) : 0;
    const double phase = dice.Real(0, 2 * std::numbers::pi);
    for (int n = 1; n <= kLength; ++n) {
        double e = 0;
        for (int k = 0; k < 4; ++k)
            e += dice.Real(-1, 1);
        // Four uniforms on -1..1 sum to a variance of 4/3; the factor sqrt(3)/2 brings that to
        // unit variance, with a bound of about ±3.46 sigma.
        double v = y[size_t(n - 1)] + sigma * e * std::sqrt(3.0) / 2;
        // One period is 200 samples: 20 ms at the 0.1 ms sample spacing that the stage lengths
        // imply, i.e. 50 Hz.
        v += ripple * std::sin(2 * std::numbers::pi * n / 200 + phase);
        // The drift grows linearly and reaches its full amount at the last sample.
        v += drift * n / kLength;
        // nearbyint rounds under the current mode, by default halves to even, before the clamp to
        // 0..65535.
        out.samples.push_back(qint32(std::clamp(std::nearbyint(v), 0.0, 65535.0)));
    }
    return out;
}
