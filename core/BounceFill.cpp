#include "BounceFill.h"

#include "MarkerRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OLTC_SSE2
#endif

namespace markers {

namespace {

// The largest (or smallest) sample of [i - before, i + after] for every i.
std::vector<qint32> Extremes(const std::vector<qint32>& x, int before, int after, bool largest) {
    const int n = int(x.size());
    std::vector<qint32> out(x.size());
    for (int i = 0; i < n; ++i) {
        qint32 v = x[i];
        for (int j = std::max(0, i - before); j <= std::min(n - 1, i + after); ++j)
            v = largest ? std::max(v, x[size_t(j)]) : std::min(v, x[size_t(j)]);
        out[size_t(i)] = v;
    }
    return out;
}

} // namespace

// The samples with their short excursions taken out: a run of one or two
// samples that stands off, on one side, from the two samples beside it while
// those agree (a bounce, an impulse, a stray of chatter) takes their mean.
// The closest-agreeing flanks go first, runs of two before single samples,
// so that a bounce right after a step is taken out before the step's first
// sample (whose flanks the bounce sets apart) could look like one, and a
// sample at the level between two bounces stays. Steps and ramps have no
// such flanks.
std::vector<qint32> WithoutExcursions(const qint32* raw, int count, double noise) {
    std::vector<qint32> y(raw, raw + count);
    struct Run {
        double agree;
        int at, length;
    };
    const auto off = [&y, noise](int at, int length, double* agree) {
        if (at < 1 || at + length >= int(y.size()))
            return false;
        const double left = y[size_t(at - 1)], right = y[size_t(at + length)];
        const double mean = (left + right) / 2, sign = y[size_t(at)] > mean ? 1 : -1;
        *agree = std::abs(left - right);
        const double bar = std::max(kExcursion * noise, 2 * *agree);
        for (int i = at; i < at + length; ++i)
            if (sign * (y[size_t(i)] - mean) <= bar)
                return false;
        // And off the level around it too: between two bounces the level
        // itself stands off its flanks.
        std::array<qint32, 8> around{};
        size_t n = 0;
        for (int i = std::max(0, at - 4); i < std::min(int(y.size()), at + length + 4); ++i)
            if (i < at || i >= at + length)
                around[n++] = y[size_t(i)];
        std::nth_element(around.begin(), around.begin() + ptrdiff_t(n / 2),
                         around.begin() + ptrdiff_t(n));
        const double level = around[n / 2];
        for (int i = at; i < at + length; ++i)
            if (sign * (y[size_t(i)] - level) <= bar)
                return false;
        return true;
    };
    std::vector<Run> runs;
    // off()'s first test, the one nearly every sample fails, done first:
    // the sample stands off the mean of its flanks by more than the bar.
    const double least = kExcursion * noise;
    const auto standsOff = [&y, least](int at, int length) {
        const double left = y[size_t(at - 1)], right = y[size_t(at + length)];
        return std::abs(y[size_t(at)] - (left + right) / 2) >
               std::max(least, 2 * std::abs(left - right));
    };
#ifdef OLTC_SSE2
    // The same four samples at a time in whole numbers, exact while they lie
    // within [-2^28, 2^28): twice the distance against twice the least bar
    // (its whole part) and four times the flanks' difference.
    quint32 outside = 0; // bits above the 29th of any sample moved up by 2^28
    for (const qint32 v : y)
        outside |= (quint32(v) + (1u << 28)) >> 29;
    const bool whole = outside == 0;
    const __m128i bar = _mm_set1_epi32(2 * least < 0x1p30 ? qint32(std::floor(2 * least))
                                                          : std::numeric_limits<qint32>::max());
#endif
    for (int length = 1; length <= 2; ++length) {
        const auto tryRun = [&](int at) {
            if (double agree = 0; off(at, length, &agree))
                runs.push_back({agree - (length - 1) * noise, at, length});
        };
        int at = 1;
#ifdef OLTC_SSE2
        const auto load = [&y](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(y.data() + i));
        };
        const auto abs = [](__m128i v) {
            const __m128i sign = _mm_srai_epi32(v, 31);
            return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
        };
        for (; whole && at + 3 + length < count; at += 4) {
            const __m128i left = load(at - 1), right = load(at + length), here = load(at);
            const __m128i off2 =
                abs(_mm_sub_epi32(_mm_add_epi32(here, here), _mm_add_epi32(left, right)));
            const __m128i apart4 = _mm_slli_epi32(abs(_mm_sub_epi32(left, right)), 2);
            const int out = _mm_movemask_ps(_mm_castsi128_ps(
                _mm_and_si128(_mm_cmpgt_epi32(off2, bar), _mm_cmpgt_epi32(off2, apart4))));
            for (int b = 0; b < 4; ++b)
                if (out >> b & 1)
                    tryRun(at + b);
        }
#endif
        for (; at + length < count; ++at)
            if (standsOff(at, length))
                tryRun(at);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.agree < b.agree; });
    for (const Run& run : runs) {
        double agree = 0;
        if (!off(run.at, run.length, &agree))
            continue; // a neighbour taken out first changed its flanks
        const qint32 mean = qint32(
            std::nearbyint((double(y[size_t(run.at - 1)]) + y[size_t(run.at + run.length)]) / 2));
        for (int i = run.at; i < run.at + run.length; ++i)
            y[size_t(i)] = mean;
    }
    return y;
}

// The samples with runs of up to kLongBounce samples filled in: dips first
// (closing, then opening) for an edge that rises, peaks first for one that
// falls. Each keeps steps and ramps where they are, and a contact's first
// sample past halfway with the bounce after it, which falls back toward the
// level before, as one block; a lone stray that the level leaves for longer
// than a bounce goes.
Bounceless BouncelessOf(const qint32* raw, int count) {
    // Over kLongBounce + 1 samples: a run of up to kLongBounce between two
    // samples off it is filled.
    constexpr int a = (kLongBounce + 1) / 2, b = kLongBounce - a;
    const std::vector<qint32> x(raw, raw + count);
    const auto close = [&](const std::vector<qint32>& v) {
        return Extremes(Extremes(v, a, b, true), b, a, false);
    };
    const auto open = [&](const std::vector<qint32>& v) {
        return Extremes(Extremes(v, a, b, false), b, a, true);
    };
    return {open(close(x)), close(open(x))};
}

// Whether the stages lie above the steady levels (their farthest sample
// from them does), and where the middle of the transition is.
bool StagesAbove(const qint32* x, int count, int* middle) {
    const int edge = std::min(kBlock, count / 4);
    const double first = MedianOf(x, 0, edge), last = MedianOf(x, count - edge, count);
    const double top = std::max(first, last), bottom = std::min(first, last);
    double above = 0, below = 0;
    for (int i = 0; i < count; ++i) {
        above = std::max(above, x[i] - top);
        below = std::max(below, bottom - x[i]);
    }
    const bool up = above >= below; // the stages lie above the steady levels
    const double bar = up ? top + above / 2 : bottom - below / 2;
    int from = -1, to = -1;
    for (int i = 0; i < count; ++i)
        if (up ? x[i] >= bar : x[i] <= bar) {
            from = from < 0 ? i : from;
            to = i;
        }
    *middle = (from + to) / 2;
    return up;
}

// The samples with the bounce of both contacts filled in: the first contact
// moves the level away from the steady one, and its bounce returns toward
// it; the last contact moves it back, and its bounce returns away. Which way
// the stages lie, and where the middle of the transition is, from the
// running median.
std::vector<qint32> ContactsFilled(const Bounceless& bounceless, const std::vector<qint32>& cleaned,
                                   int count) {
    const std::vector<qint32> x = Despiked(cleaned.data(), count, kMedianHalf);
    int middle = 0;
    const bool up = StagesAbove(x.data(), count, &middle);
    std::vector<qint32> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Away from the steady level at the first contact, toward it at the last.
        const bool away = (i < middle) == up;
        const qint32 r = bounceless.rising[size_t(i)], f = bounceless.falling[size_t(i)];
        out[size_t(i)] = away ? std::max(r, f) : std::min(r, f);
    }
    return out;
}

} // namespace markers
