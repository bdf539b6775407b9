#include "BounceSplit.h"

#include "MarkerRules.h"

#include <algorithm>

namespace markers {

bool ResplitBounce(const qint32* x, std::array<int, 6>& edge, int which) {
    std::array<double, 5> level{};
    for (int k = 0; k < 5; ++k)
        level[k] = MedianOf(x, edge[k], std::max(edge[k] + 1, edge[k + 1]));
    const int k = which == 1 ? 3 : 1; // the bounce's piece
    if (edge[k + 1] - edge[k] > 2 * kEdgeRoom ||
        (level[k + 1] - level[k]) * (level[k] - level[k - 1]) <= 0)
        return false;
    // Drop the edge that ends the bounce's piece (the last contact) or
    // the one after it (the first contact's bounce joins stage 1).
    std::array<int, 3> kept{};
    for (int j = 1, n = 0; j <= 4; ++j)
        if (j != k + 1)
            kept[size_t(n++)] = edge[j];
    // The best single split of the inner pieces.
    double best = 0;
    int at = -1, after = -1;
    for (int p = 0; p + 1 < 3; ++p) {
        // Clear of the ramps at either end.
        const int from = kept[size_t(p)] + kRampRoom, to = kept[size_t(p + 1)] - kRampRoom;
        if (to - from < 2 * kMinStage)
            continue;
        double sum = 0, squares = 0;
        for (int i = from; i < to; ++i) {
            sum += x[i];
            squares += double(x[i]) * x[i];
        }
        const double whole = squares - sum * sum / (to - from);
        double left = 0, leftSquares = 0;
        for (int i = from; i < to - kMinStage; ++i) {
            left += x[i];
            leftSquares += double(x[i]) * x[i];
            const int n = i + 1 - from;
            if (n < kMinStage)
                continue;
            const double right = sum - left, rightSquares = squares - leftSquares;
            const double split =
                leftSquares - left * left / n + rightSquares - right * right / (to - from - n);
            if (whole - split > best) {
                best = whole - split;
                at = i + 1;
                after = p;
            }
        }
    }
    if (at < 0)
        return false;
    std::array<int, 4> pieces{};
    for (int j = 0, n = 0; j < 3; ++j) {
        pieces[size_t(n++)] = kept[size_t(j)];
        if (j == after)
            pieces[size_t(n++)] = at;
    }
    for (int j = 0; j < 4; ++j)
        edge[size_t(j + 1)] = pieces[size_t(j)];
    return true;
}

} // namespace markers
