#include "Medians.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Element n / 2 of v[from, to) in order, by selection.
template <typename T> T Selected(const std::vector<T>& v, int from, int to) {
    std::vector<T> w(v.begin() + from, v.begin() + to);
    std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end());
    return w[w.size() / 2];
}

// Every run of `n` bits once (a de Bruijn sequence), as samples `low` and
// `high`, wrapped: every window of n holds a different pattern. By the 0-1
// principle a network of comparisons that picks the middle of each picks
// it of any samples.
std::vector<qint32> EveryPattern(int n, qint32 low, qint32 high) {
    std::vector<int> a(size_t(n) + 1), bits;
    std::function<void(int, int)> walk = [&](int t, int p) {
        if (t > n) {
            if (n % p == 0)
                bits.insert(bits.end(), a.begin() + 1, a.begin() + p + 1);
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        walk(t + 1, p);
        if (a[size_t(t - p)] == 0) {
            a[size_t(t)] = 1;
            walk(t + 1, t);
        }
    };
    walk(1, 1);
    std::vector<qint32> x;
    for (size_t i = 0; i < bits.size() + size_t(n) - 1; ++i)
        x.push_back(bits[i % bits.size()] ? high : low);
    return x;
}

std::vector<qint32> Random(int count, qint32 low, qint32 high, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<qint32> d(low, high);
    std::vector<qint32> x(static_cast<size_t>(count));
    for (qint32& v : x)
        v = d(g);
    return x;
}

// A square wave of steps far taller than the window is long: the counted
// median would walk too far and hands over to the sorted window.
std::vector<qint32> Square(int count) {
    std::vector<qint32> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[size_t(i)] = i / 5 % 2 ? 60000 : 10 + i % 3;
    return x;
}

struct Samples {
    const char* name;
    std::vector<qint32> x;
};

// Every way the medians are worked out: networks on 16-bit lanes (within
// 0..65535), counting (a narrow span), a sorted window (a wide span, or a
// long walk), and short captures.
std::vector<Samples> Cases() {
    return {{"every pattern of nine", EveryPattern(9, 100, 200)},
            {"every pattern of eight", EveryPattern(8, 0, 65535)},
            {"noise with ties", Random(2688, 490, 510, 1)},
            {"full 16 bits", Random(2688, 0, 65535, 2)},
            {"beyond 16 bits, narrow", Random(700, -40, 40, 3)},
            {"beyond 16 bits, wide", Random(700, -2000000, 2000000, 4)},
            {"square wave", Square(2688)},
            {"short", Random(11, 0, 3, 5)},
            {"shorter than a window", Random(4, 0, 9, 6)},
            {"one", {7}}};
}

TEST(Medians, RunningMediansAreTheSelectionOfEachWindow) {
    for (const Samples& c : Cases())
        for (int half : {4, 6, 3, 0}) {
            const int count = int(c.x.size());
            std::vector<qint32> out(c.x.size());
            RunningMedians(c.x.data(), count, half, out.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(i)],
                          Selected(c.x, std::max(0, i - half), std::min(count, i + half + 1)))
                    << c.name << ", half " << half << ", sample " << i;
        }
}

TEST(Medians, WindowMediansAreTheSelectionOfEachWindow) {
    for (const Samples& c : Cases())
        for (int width : {8, 5}) {
            const int from = std::min(3, int(c.x.size())), to = int(c.x.size());
            if (to - from < width)
                continue;
            std::vector<qint32> out(size_t(to - from - width + 1));
            WindowMedians(c.x.data(), from, to, width, out.data());
            for (int i = from; i + width <= to; ++i)
                ASSERT_EQ(out[size_t(i - from)], Selected(c.x, i, i + width))
                    << c.name << ", width " << width << ", window " << i;
        }
}

TEST(Medians, MiddlesAreTheSelection) {
    for (const Samples& c : Cases()) {
        const int count = int(c.x.size());
        EXPECT_EQ(MiddleOf(c.x.data(), count), Selected(c.x, 0, count)) << c.name;
        // The middle distance of the differences from their middle.
        std::vector<qint64> d;
        for (int i = 1; i < count; ++i)
            d.push_back(qint64(c.x[size_t(i)]) - c.x[size_t(i - 1)]);
        qint64 spread = 0;
        if (!d.empty()) {
            const qint64 centre = Selected(d, 0, int(d.size()));
            for (qint64& v : d)
                v = std::abs(v - centre);
            spread = Selected(d, 0, int(d.size()));
        }
        EXPECT_EQ(DifferenceSpread(c.x.data(), count), spread) << c.name;
        // And of fractions, binned: whatever the bins' width.
        std::vector<double> f;
        for (qint32 v : c.x)
            f.push_back(std::abs(v / 7.0 - 0.5));
        for (double unit : {1e-9, 0.01, 1.0, 1e6}) {
            std::vector<double> g = f;
            EXPECT_EQ(MiddleOf(g.data(), count, unit), Selected(f, 0, count))
                << c.name << ", unit " << unit;
        }
    }
    EXPECT_EQ(MiddleOf(static_cast<const qint32*>(nullptr), 0), 0);
    EXPECT_EQ(DifferenceSpread(nullptr, 1), 0);
}

} // namespace
