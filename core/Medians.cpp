#include "Medians.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OLTC_SSE2
#endif

namespace {

constexpr int kMaxWindow = 32;

// The least and the greatest of x[0..count), count > 0: without a branch
// on the samples, which std::minmax_element takes on every one.
std::pair<qint32, qint32> RangeOf(const qint32* x, int count) {
    qint32 low = x[0], high = x[0];
    for (int i = 1; i < count; ++i) {
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
    }
    return {low, high};
}

// A window of at most kMaxWindow samples, in ascending order.
class SortedWindow {
public:
    void Insert(qint32 v) {
        int k = n_++;
        for (; k > 0 && v_[k - 1] > v; --k)
            v_[k] = v_[k - 1];
        v_[k] = v;
    }
    void Erase(qint32 v) {
        const int k = int(std::find(v_, v_ + n_, v) - v_);
        std::copy(v_ + k + 1, v_ + n_, v_ + k);
        --n_;
    }
    // One sample out and another in, shifting only those between them.
    void Replace(qint32 out, qint32 in) {
        int k = int(std::find(v_, v_ + n_, out) - v_);
        for (; k + 1 < n_ && v_[k + 1] < in; ++k)
            v_[k] = v_[k + 1];
        for (; k > 0 && v_[k - 1] > in; --k)
            v_[k] = v_[k - 1];
        v_[k] = in;
    }
    int Size() const { return n_; }
    qint32 operator[](int k) const { return v_[k]; }

private:
    qint32 v_[kMaxWindow];
    int n_ = 0;
};

// RunningMedians by counting: the window's samples counted by value over
// the span of all of them, the median walked from value to value as the
// window slides, which in a capture is a few values a sample and the
// height of each step once. False when the span is too wide, or the walk
// too long (a square wave, say): then out holds nothing to use.
bool CountedMedians(const qint32* x, int count, int half, qint32* out) {
    constexpr qint64 kMaxSpan = 1 << 16;
    constexpr int kWalkPerSample = 16;
    if (count <= 0)
        return false;
    const auto [low, high] = RangeOf(x, count);
    if (qint64(high) - low >= kMaxSpan)
        return false;
    // seen[v - low]: the window's samples of value v (never more than 32).
    std::vector<quint8> seen(size_t(high - low) + 1);
    // The median's value (less low), and how many samples lie below it.
    int m = x[0] - low, below = 0;
    int size = 0;
    const auto add = [&](qint32 v, int by) {
        seen[size_t(v - low)] = quint8(seen[size_t(v - low)] + by);
        below += v - low < m ? by : 0;
        size += by;
    };
    for (int i = 0; i < std::min(count, half); ++i)
        add(x[i], 1);
    qint64 walk = 0;
    const qint64 longest = qint64(kWalkPerSample) * count;
    for (int i = 0; i < count; ++i) {
        if (i + half < count)
            add(x[i + half], 1);
        if (i - half - 1 >= 0)
            add(x[i - half - 1], -1);
        // Element size / 2 in order: below it no more samples than that,
        // up to it and its equals more.
        const int middle = size / 2;
        const int from = m;
        while (below > middle)
            below -= seen[size_t(--m)];
        while (below + seen[size_t(m)] <= middle)
            below += seen[size_t(m++)];
        walk += std::abs(m - from);
        if (walk > longest)
            return false;
        out[i] = low + m;
    }
    return true;
}

// RunningMedians' out[i] for i in [first, end), through a sorted window.
void SortedMedians(const qint32* x, int count, int half, int first, int end, qint32* out) {
    SortedWindow w; // the window of first - 1
    for (int k = std::max(0, first - 1 - half); k < std::min(count, first + half); ++k)
        w.Insert(x[k]);
    for (int i = first; i < end; ++i) {
        const int entering = i + half, leaving = i - half - 1;
        if (entering < count && leaving >= 0)
            w.Replace(x[leaving], x[entering]);
        else if (entering < count)
            w.Insert(x[entering]);
        else if (leaving >= 0)
            w.Erase(x[leaving]);
        out[i] = w[w.Size() / 2];
    }
}

#ifdef OLTC_SSE2
// Samples as signed 16 bits, less 32768 (0..65535 keep their order); false
// when one falls outside.
bool Narrowed(const qint32* x, int count, std::vector<qint16>& h) {
    h.resize(static_cast<size_t>(count));
    quint32 outside = 0; // bits above the sixteenth of any sample (a negative has them)
    for (int i = 0; i < count; ++i) {
        outside |= quint32(x[i]) >> 16;
        h[size_t(i)] = qint16(quint16(quint32(x[i]) ^ 0x8000u)); // less 32768, in 16 bits
    }
    return outside == 0;
}

// Eight 16-bit lanes back to 32 bits, sign and all, with 32768 added again.
void Widened(__m128i v, qint32* out) {
    const __m128i lift = _mm_set1_epi32(32768);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16), lift));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_add_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16), lift));
}
#endif

// Windows of W samples by a network of comparisons on eight windows at a
// time, one in each 16-bit lane: `pairs` lists the comparisons, after
// which vector W / 2 holds element W / 2 in order. out[q] for the window
// x[first + q .. first + q + W), q in [0, windows); false, with nothing
// written, when the samples do not fit 16 bits (or there are no vectors).
template <int W, const auto& pairs>
bool NetworkMedians(const qint32* x, int first, int windows, qint32* out) {
#ifdef OLTC_SSE2
    std::vector<qint16> h;
    if (windows <= 0 || !Narrowed(x + first, windows + W - 1, h))
        return false;
    int q = 0;
    for (; q + 8 <= windows; q += 8) {
        __m128i p[W];
        for (int k = 0; k < W; ++k)
            p[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data() + q + k));
        // Spelled out at compile time, so that the lanes stay in registers.
        [&p]<size_t... k>(std::index_sequence<k...>) {
            const auto compare = [](__m128i& a, __m128i& b) {
                const __m128i low = _mm_min_epi16(a, b);
                b = _mm_max_epi16(a, b);
                a = low;
            };
            (compare(p[pairs[k][0]], p[pairs[k][1]]), ...);
        }
        (std::make_index_sequence<std::size(pairs)>());
        Widened(p[W / 2], out + q);
    }
    for (; q < windows; ++q) {
        std::array<qint32, W> w;
        std::copy(x + first + q, x + first + q + W, w.begin());
        std::nth_element(w.begin(), w.begin() + W / 2, w.end());
        out[q] = w[W / 2];
    }
    return true;
#else
    (void)x, (void)first, (void)windows, (void)out;
    return false;
#endif
}

// Counting pays when the values are few beside the samples.
bool FewValues(qint64 low, qint64 high, int count) {
    return high - low < 2 * qint64(count) + 1024;
}

// How many of v[0..count) take each value from low on.
template <typename T> std::vector<int> Tally(const T* v, int count, qint64 low, qint64 high) {
    std::vector<int> seen(size_t(high - low) + 1);
    for (int i = 0; i < count; ++i)
        ++seen[size_t(v[i] - low)];
    return seen;
}

// The value of element `rank` in order, from the tally.
qint64 Ranked(const std::vector<int>& seen, qint64 low, int rank) {
    int below = 0;
    size_t k = 0;
    while (below + seen[k] <= rank)
        below += seen[k++];
    return low + qint64(k);
}

// Paeth's nineteen comparisons that leave the median of nine in the middle.
constexpr int kMedianOfNine[][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                    {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                    {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
// The nineteen comparisons that sort eight.
constexpr int kSortEight[][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6},
                                 {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {2, 4}, {3, 5},
                                 {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6}};

} // namespace

void RunningMedians(const qint32* x, int count, int half, qint32* out) {
    assert(2 * half + 1 <= kMaxWindow);
    // The full windows of nine by the network; the ends cut short apart.
    if (half == 4 && count >= 9 && NetworkMedians<9, kMedianOfNine>(x, 0, count - 8, out + half)) {
        SortedMedians(x, count, half, 0, half, out);
        SortedMedians(x, count, half, count - half, count, out);
        return;
    }
    if (!CountedMedians(x, count, half, out))
        SortedMedians(x, count, half, 0, count, out);
}

void WindowMedians(const qint32* x, int from, int to, int width, qint32* out) {
    assert(width <= kMaxWindow);
    if (to - from < width ||
        (width == 8 && NetworkMedians<8, kSortEight>(x, from, to - from - 7, out)))
        return;
    SortedWindow w;
    for (int i = from; i < from + width; ++i)
        w.Insert(x[i]);
    out[0] = w[width / 2];
    for (int i = from + 1; i + width <= to; ++i) {
        w.Replace(x[i - 1], x[i + width - 1]);
        out[i - from] = w[width / 2];
    }
}

qint64 MiddleOf(const qint32* v, int count) {
    if (count <= 0)
        return 0;
    const auto [low, high] = RangeOf(v, count);
    if (FewValues(low, high, count))
        return Ranked(Tally(v, count, low, high), low, count / 2);
    std::vector<qint32> w(v, v + count);
    std::nth_element(w.begin(), w.begin() + count / 2, w.end());
    return w[size_t(count / 2)];
}

qint64 DifferenceSpread(const qint32* x, int count) {
    if (count < 2)
        return 0;
    const int n = count - 1;
    // The differences of noise lie near 0: counted by value there, further
    // out only in number. The middle, and the distances from it, when they
    // lie within reach of the values counted.
    constexpr int kReach = 1024;
    std::array<int, 2 * kReach + 1> seen{};
    int below = 0;
    for (int i = 1; i < count; ++i) {
        const qint64 d = qint64(x[i]) - x[i - 1];
        if (d < -kReach)
            ++below;
        else if (d <= kReach)
            ++seen[size_t(d + kReach)];
    }
    int k = 0;
    while (k < int(seen.size()) && below + seen[size_t(k)] <= n / 2)
        below += seen[size_t(k++)];
    if (k < int(seen.size())) {
        // Those within `far` of the middle, for far = 0, 1, ... until past
        // the middle rank.
        int within = seen[size_t(k)], far = 0;
        while (within <= n / 2 && k - far > 0 && k + far + 1 < int(seen.size())) {
            ++far;
            within += seen[size_t(k + far)] + seen[size_t(k - far)];
        }
        if (within > n / 2)
            return far;
    }
    std::vector<qint64> d(static_cast<size_t>(n));
    for (int i = 1; i < count; ++i)
        d[size_t(i - 1)] = qint64(x[i]) - x[i - 1];
    std::nth_element(d.begin(), d.begin() + n / 2, d.end());
    const qint64 centre = d[size_t(n / 2)];
    for (qint64& v : d)
        v = std::abs(v - centre);
    std::nth_element(d.begin(), d.begin() + n / 2, d.end());
    return d[size_t(n / 2)];
}

double MiddleOf(double* v, int count, double unit) {
    if (count <= 0)
        return 0;
    // Multiplying by a positive number and truncating never reverse two
    // values: every value of a lower bin lies below every one of a higher.
    constexpr int kBins = 1024;
    const double scale = 1 / unit;
    const auto bin = [scale](double x) {
        const double b = x * scale;
        return b < kBins ? int(b) : kBins;
    };
    std::array<int, kBins + 1> seen{};
    for (int i = 0; i < count; ++i)
        ++seen[size_t(bin(v[i]))];
    int below = 0, middle = 0;
    while (below + seen[size_t(middle)] <= count / 2)
        below += seen[size_t(middle++)];
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (bin(v[i]) == middle)
            v[n++] = v[i];
    std::nth_element(v, v + (count / 2 - below), v + n);
    return v[count / 2 - below];
}
