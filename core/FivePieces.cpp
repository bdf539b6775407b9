#include "FivePieces.h"

#include "MarkerRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OLTC_SSE2
#endif

namespace markers {

namespace {

// Weighted sums over blocks, prefix form: count, values, squares, and the
// position terms of a straight-line fit.
struct Sums {
    std::vector<double> n, s, ss, x, xx, xy;
    // Whether n, s and ss hold their sums exactly, with no rounding: block
    // means in sixteenths below 2^16, whole weights up to 16, at most 4096
    // in all. Then s stays below 2^28 and ss below 2^44 in steps of 2^-8,
    // within the 53 bits of a double. Samples of the tester always are.
    bool exact = true;

    explicit Sums(const std::vector<double>& y, const std::vector<double>& w,
                  const std::vector<double>& c)
        : n(y.size() + 1), s(n.size()), ss(n.size()), x(n.size()), xx(n.size()), xy(n.size()) {
        for (size_t j = 0; j < y.size(); ++j) {
            n[j + 1] = n[j] + w[j];
            s[j + 1] = s[j] + w[j] * y[j];
            ss[j + 1] = ss[j] + w[j] * y[j] * y[j];
            x[j + 1] = x[j] + w[j] * c[j];
            xx[j + 1] = xx[j] + w[j] * c[j] * c[j];
            xy[j + 1] = xy[j] + w[j] * c[j] * y[j];
            exact = exact && std::abs(y[j]) < 0x1p16 && y[j] * 16 == std::floor(y[j] * 16) &&
                    w[j] >= 1 && w[j] <= 16 && w[j] == std::floor(w[j]);
        }
        exact = exact && n.back() <= 4096;
    }

    // Squared error of a constant over blocks i..j-1.
    double Level(int i, int j) const {
        const double cn = n[j] - n[i], cs = s[j] - s[i];
        return cn > 0 ? std::max(0.0, ss[j] - ss[i] - cs * cs / cn) : 0.0;
    }
    // Level(from + q, to) for q in [0, count), from + count <= to, into out:
    // the same operations, on blocks one after another, two at a time where
    // the processor can, rounded alike. Every block counts at least one
    // sample, so the count of any nonempty span is positive: no check.
    void Levels(int from, int count, int to, double* out) const {
        const double tn = n[to], ts = s[to], tss = ss[to];
        const double *pn = &n[from], *ps = &s[from], *pss = &ss[from];
        int q = 0;
#ifdef OLTC_SSE2
        const __m128d vn = _mm_set1_pd(tn), vs = _mm_set1_pd(ts), vss = _mm_set1_pd(tss);
        for (; q + 2 <= count; q += 2) {
            const __m128d cn = _mm_sub_pd(vn, _mm_loadu_pd(pn + q));
            const __m128d cs = _mm_sub_pd(vs, _mm_loadu_pd(ps + q));
            const __m128d e = _mm_sub_pd(_mm_sub_pd(vss, _mm_loadu_pd(pss + q)),
                                         _mm_div_pd(_mm_mul_pd(cs, cs), cn));
            // e where e > 0, else 0 (for -0 too): std::max(0.0, e).
            _mm_storeu_pd(out + q, _mm_max_pd(e, _mm_setzero_pd()));
        }
#endif
        for (; q < count; ++q) {
            const double cn = tn - pn[q], cs = ts - ps[q];
            out[q] = std::max(0.0, tss - pss[q] - cs * cs / cn);
        }
    }
    // Squared error of a straight line over blocks i..j-1.
    double Line(int i, int j) const {
        const double cn = n[j] - n[i], cs = s[j] - s[i], cx = x[j] - x[i];
        if (cn <= 0)
            return 0;
        const double sxx = xx[j] - xx[i] - cx * cx / cn;
        const double sxy = xy[j] - xy[i] - cx * cs / cn;
        const double level = Level(i, j);
        return sxx > 0 ? std::max(0.0, level - sxy * sxy / sxx) : level;
    }
};

// The least-squares split of points 0..n-1 into five pieces: where pieces
// 1..4 start. Pieces 0 and 4 are lines when `lines`, the others constants
// of at least `shortest` points. Up to `ramp` points on either side of each
// change, never more than a quarter of the piece, are not charged: there
// the level is on its way from one stage to the next, on a ramp or with its
// contacts bouncing.
//
// Exactly the split of trying every start of every piece in turn and
// keeping the first of the least cost, with less work: the start that won
// for one point less is tried first, and what cannot beat the best so far
// is passed over unpriced, by bounds that hold bit for bit.
template <bool lines>
std::array<int, 4> FivePieces(const Sums& sums, int n, int shortest, int ramp,
                              const std::vector<signed char>* turns = nullptr, int rise = 0) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // cost[k][j]: pieces 0..k over points 0..j-1; from[k][j]: where piece k starts.
    std::array<std::vector<double>, 5> cost;
    std::array<std::vector<int>, 5> from;
    for (int k = 0; k < 5; ++k) {
        cost[k].assign(size_t(n) + 1, kInf);
        from[k].assign(size_t(n) + 1, 0);
    }
    const auto trim = [ramp](int i, int j) { return std::min(ramp, (j - i) / 4); };
    for (int j = 1; j <= n; ++j)
        cost[0][j] = lines ? sums.Line(0, j - trim(0, j)) : sums.Level(0, j - trim(0, j));
    // The least cost of the pieces before, from each start on and up to
    // each: a piece's error is never negative (nor is a sum less than its
    // first term), so no start costs less than the pieces before it.
    std::vector<double> leastFrom(size_t(n) + 2), leastUpTo(size_t(n) + 1);
    // Starts are priced a few at a time, independent of each other, so that
    // their divisions overlap.
    constexpr int kBatch = 8;
    for (int k = 1; k < 5; ++k) {
        const bool last = k == 4;
        const int length = last ? 1 : shortest;
        // Piece k may not start where the level clearly moves against the
        // way its step goes: up, down, up, down (or the other way round);
        // when strict, only where it clearly moves that way.
        const int way = k % 2 ? (rise > 0) - (rise < 0) : (rise < 0) - (rise > 0);
        const bool strict = std::abs(rise) > 1;
        const auto barred = [&](int i) {
            return turns && (strict ? (*turns)[size_t(i)] != way : (*turns)[size_t(i)] == -way);
        };
        const std::vector<double>& before = cost[k - 1];
        leastFrom[size_t(n) + 1] = kInf;
        for (int i = n; i >= 0; --i)
            leastFrom[size_t(i)] = std::min(before[size_t(i)], leastFrom[size_t(i) + 1]);
        for (int i = k; i <= n; ++i)
            leastUpTo[size_t(i)] =
                std::min(before[size_t(i)], i > k ? leastUpTo[size_t(i - 1)] : kInf);
        for (int j = last ? n : k + 1; j <= n; ++j) {
            const int lastStart = j - length;
            const auto price = [&](int i) {
                const int t = trim(i, j);
                if (barred(i))
                    return kInf;
                return before[size_t(i)] + (last && lines ? sums.Line(i + t, j)
                                            : last        ? sums.Level(i + t, j)
                                                          : sums.Level(i + t, j - t));
            };
            // The best is the least cost, and the first start to reach it:
            // whatever the order starts are tried in, one that costs more,
            // or as much and starts later, is passed over.
            double best = kInf;
            int at = k;
            const auto beats = [&](double v, int i) { return v < best || (v == best && i < at); };
            // Starts far enough from j that both ends of piece k lose the
            // whole ramp allowance, piece k ending at `to`; then the few
            // nearer ones, priced one by one.
            const int far = last && lines ? k - 1 : std::min(lastStart, j - 4 * ramp);
            const int to = last ? j : j - ramp;
            // A floor under the costs of the far starts lo..hi, given the
            // least cost before any of them. The error of a level only grows
            // as its piece takes in more, so none errs less than that of the
            // last start (the shortest piece), give or take the roundings of
            // Level: with exact sums, each within 2^-51 of the sum of squares
            // over the piece; 2^-49 of the longest one's covers them and the
            // subtraction.
            const auto floor = [&](int lo, int hi, double leastBefore, double* shortestError) {
                *shortestError = sums.Level(hi + ramp, to);
                const double squares = sums.ss[size_t(to)] - sums.ss[size_t(lo + ramp)];
                return leastBefore + std::max(0.0, *shortestError - squares * 0x1p-49);
            };
            int first = k;
            // The start that won with one point less mostly wins again; tried
            // first, it mostly lets one floor pass over all those before it.
            if (const int seed = from[k][size_t(j - 1)]; !last && seed >= k && seed <= lastStart) {
                best = price(seed);
                at = seed;
                // Those before it, or the far ones among them.
                const int hi = std::min(seed - 1, far);
                double error = 0;
                if (hi < k ||
                    (sums.exact && !beats(floor(k, hi, leastUpTo[size_t(hi)], &error), k)))
                    first = hi == seed - 1 ? seed + 1 : std::max(k, hi + 1);
            }
            while (first <= lastStart && beats(leastFrom[size_t(first)], first)) {
                const int end = std::min(first + kBatch, first <= far ? far + 1 : lastStart + 1);
                double v[kBatch];
                if (first <= far) {
                    double shortestError = 0;
                    const double floorHere =
                        floor(first, end - 1, leastFrom[size_t(first)], &shortestError);
                    if (sums.exact && !beats(floorHere, first)) {
                        first = end;
                        continue;
                    }
                    sums.Levels(first + ramp, end - first - 1, to, v);
                    v[end - 1 - first] = shortestError;
                    for (int i = first; i < end; ++i)
                        v[i - first] = barred(i) ? kInf : v[i - first] + before[size_t(i)];
                } else {
                    for (int i = first; i < end; ++i)
                        v[i - first] = price(i);
                }
                for (int i = first; i < end; ++i)
                    if (beats(v[i - first], i)) {
                        best = v[i - first];
                        at = i;
                    }
                first = end;
            }
            cost[k][size_t(j)] = best;
            from[k][size_t(j)] = at;
        }
    }
    std::array<int, 4> starts{};
    int j = n;
    for (int k = 4; k >= 1; --k) {
        starts[k - 1] = from[k][j];
        j = starts[k - 1];
    }
    return starts;
}

} // namespace

// Coarse: on block means over the whole window, steady pieces as lines.
std::array<int, 4> CoarsePieces(const qint32* x, int count) {
    const int blocks = (count + kBlock - 1) / kBlock;
    const size_t n = size_t(blocks);
    std::vector<double> y(n), w(n), c(n);
    for (int j = 0; j < blocks; ++j) {
        const int from = j * kBlock, to = std::min(count, from + kBlock);
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += x[i];
        w[j] = to - from;
        y[j] = sum / w[j];
        c[j] = (from + to - 1) / 2.0;
    }
    std::array<int, 4> starts = FivePieces<true>(Sums(y, w, c), blocks, 1, 0);
    for (int& b : starts)
        b *= kBlock;
    return starts;
}

// Fine: pairs of samples of [from, to), where the transition is.
std::array<int, 4> FinePieces(const qint32* x, int from, int to, int rise, double noise) {
    const int points = (to - from + kFineBlock - 1) / kFineBlock;
    const size_t n = size_t(points);
    std::vector<double> y(n), w(n), c(n);
    for (int k = 0; k < points; ++k) {
        const int first = from + k * kFineBlock, end = std::min(to, first + kFineBlock);
        double sum = 0;
        for (int i = first; i < end; ++i)
            sum += x[i];
        y[size_t(k)] = sum / (end - first);
        w[size_t(k)] = end - first;
        c[size_t(k)] = k;
    }
    // Which way the level clearly moves at each point: the mean of the few
    // samples from it against that of as many before it.
    std::vector<signed char> turns;
    if (rise != 0) {
        constexpr int reach = kRampRoom / kFineBlock;
        turns.assign(n, 0);
        const double clear = std::max(kMinStep, kSignificance * noise);
        for (int k = reach; k + reach <= points; ++k) {
            double before = 0, after = 0;
            for (int m = 0; m < reach; ++m) {
                before += y[size_t(k - 1 - m)];
                after += y[size_t(k + m)];
            }
            const double move = (after - before) / reach;
            turns[size_t(k)] = move > clear ? 1 : move < -clear ? -1 : 0;
        }
    }
    std::array<int, 4> starts =
        FivePieces<false>(Sums(y, w, c), points, (kMinStage + kFineBlock - 1) / kFineBlock,
                          kRampRoom / kFineBlock, rise != 0 ? &turns : nullptr, rise);
    for (int& b : starts)
        b = from + b * kFineBlock;
    return starts;
}

} // namespace markers
