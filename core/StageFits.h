#pragma once

// The fits a stage's samples are checked with: a line, the spread between
// quartiles, a cubic.

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace markers {

struct Line {
    double at0 = 0, slope = 0;
    double At(double i) const { return at0 + slope * i; }
};

// The least-squares line through samples [from, to).
Line LineOf(const qint32* x, int from, int to);

// The spread of samples [from, to) between their quartiles: a bounce that
// the running median left holds less than a quarter of them.
double SpreadOf(const qint32* x, int from, int to);

// The squared error of the least-squares cubic through the samples i of
// [from, to) for which `use(i)` holds.
template <typename Use> double CubicError(const qint32* x, int from, int to, Use use) {
    constexpr int m = 4;
    double a[m][m + 1] = {};
    const double centre = (from + to - 1) / 2.0, half = std::max(1.0, (to - from) / 2.0);
    for (int i = from; i < to; ++i) {
        if (!use(i))
            continue;
        const double u = (i - centre) / half, y = x[i];
        const double p[m] = {1, u, u * u, u * u * u};
        for (int r = 0; r < m; ++r) {
            for (int c = 0; c < m; ++c)
                a[r][c] += p[r] * p[c];
            a[r][m] += p[r] * y;
        }
    }
    // Solved by elimination with pivoting.
    double coef[m] = {};
    for (int c = 0; c < m; ++c) {
        int pivot = c;
        for (int r = c + 1; r < m; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                pivot = r;
        if (std::abs(a[pivot][c]) < 1e-12)
            return 0; // too few samples to tell: no evidence against the curve
        for (int k = 0; k <= m; ++k)
            std::swap(a[c][k], a[pivot][k]);
        for (int r = 0; r < m; ++r) {
            if (r == c)
                continue;
            const double f = a[r][c] / a[c][c];
            for (int k = c; k <= m; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int c = 0; c < m; ++c)
        coef[c] = a[c][m] / a[c][c];
    // The error itself, summed again: safer than from the normal equations.
    double error = 0;
    for (int i = from; i < to; ++i) {
        if (!use(i))
            continue;
        const double u = (i - centre) / half;
        const double fit = coef[0] + u * (coef[1] + u * (coef[2] + u * coef[3]));
        error += (x[i] - fit) * (x[i] - fit);
    }
    return error;
}

} // namespace markers
