#include "StageFits.h"

#include <algorithm>
#include <vector>

namespace markers {

// The least-squares line through samples [from, to).
Line LineOf(const qint32* x, int from, int to) {
    double n = 0, s = 0, sx = 0, sxx = 0, sxy = 0;
    for (int i = from; i < to; ++i) {
        n += 1;
        s += x[i];
        sx += i;
        sxx += double(i) * i;
        sxy += double(i) * x[i];
    }
    if (n == 0)
        return {};
    const double d = n * sxx - sx * sx;
    if (d <= 0)
        return {s / n, 0};
    const double slope = (n * sxy - sx * s) / d;
    return {(s - slope * sx) / n, slope};
}

// The spread of samples [from, to) between their quartiles: a bounce that
// the running median left holds less than a quarter of them.
double SpreadOf(const qint32* x, int from, int to) {
    std::vector<qint32> v(x + from, x + to);
    if (v.size() < 2)
        return 0;
    const size_t lo = v.size() / 4, hi = v.size() - 1 - lo;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(lo), v.end());
    const qint32 low = v[lo];
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(hi), v.end());
    return double(v[hi]) - low;
}

} // namespace markers
