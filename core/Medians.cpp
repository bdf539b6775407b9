#include "Medians.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace {

constexpr int kMaxWindow = 32;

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

} // namespace

void RunningMedians(const qint32* x, int count, int half, qint32* out) {
    assert(2 * half + 1 <= kMaxWindow);
    SortedWindow w;
    for (int i = 0; i < std::min(count, half); ++i)
        w.Insert(x[i]);
    for (int i = 0; i < count; ++i) {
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

void WindowMedians(const qint32* x, int from, int to, int width, qint32* out) {
    assert(width <= kMaxWindow);
    if (to - from < width)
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

qint64 MiddleOf(qint64* v, int count) {
    if (count <= 0)
        return 0;
    const auto [lo, hi] = std::minmax_element(v, v + count);
    const qint64 low = *lo, span = *hi - *lo;
    // Counting pays when the values are few beside the samples.
    if (span >= 2 * qint64(count) + 1024) {
        std::nth_element(v, v + count / 2, v + count);
        return v[count / 2];
    }
    std::vector<int> seen(size_t(span) + 1);
    for (int i = 0; i < count; ++i)
        ++seen[size_t(v[i] - low)];
    int below = 0;
    size_t k = 0;
    while (below + seen[k] <= count / 2)
        below += seen[k++];
    return low + qint64(k);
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
