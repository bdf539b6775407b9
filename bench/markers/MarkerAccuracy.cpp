// How well FindMarkers finds the true instants of a tap change, and how
// often it claims one where there is none: per family of captures and per
// noise level (a share of the smallest level step), the share of markers
// within 2 and 3 samples, the 99th percentile and the largest error,
// phases missed, no-transition shapes reported found, the time per phase.
//
// The captures come from two generators: the simulator's (SimCapture) and
// the bench's own (OtherCapture.cpp, written apart from it). Seeds below
// kHeldOutSeed are the tuning range, the only ones looked at while the
// finder's rules were set; by default the bench reports the held-out range.
#include "Captures.h"
#include "MarkerFinder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr quint32 kTuningSeed = 1;
constexpr quint32 kHeldOutSeed = 1'000'000;
constexpr int kMissed = 1 << 20; // the error of a marker of a missed phase

struct Tally {
    std::vector<int> errors;
    int phases = 0, missed = 0, shapes = 0, shapesFound = 0;
    double seconds = 0, cpuSeconds = 0; // elapsed, and the thread's own processor time
    int calls = 0;
};

// This thread's processor time: on cores shared with builds, what the
// finder itself takes.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

bool g_showFound = false; // --show-found: name each shape found, each phase missed or off
bool g_dump = false;      // --dump: and the samples around each marker off

void Measure(const Capture& c, Tally& tally, const char* family, quint32 seed) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const MarkerSearch search = SearchMarkers(c.samples.data(), int(c.samples.size()));
    const auto& found = search.found;
    tally.cpuSeconds += CpuSeconds() - cpuStart;
    tally.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++tally.calls;
    if (!c.truth) {
        ++tally.shapes;
        tally.shapesFound += found.has_value();
        if (found && g_showFound)
            std::printf("  found in %s, seed %u: t = %d %d %d %d, quality %.2f\n", family, seed,
                        found->t[0], found->t[1], found->t[2], found->t[3], found->quality);
        return;
    }
    ++tally.phases;
    if (!found)
        ++tally.missed;
    if (g_showFound) {
        int worst = found ? 0 : kMissed;
        for (int j = 0; found && j < 4; ++j)
            worst = std::max(worst, std::abs(found->t[j] - (*c.truth)[j]));
        if (worst > 3)
            std::printf("  %s in %s, seed %u: truth %d %d %d %d, found %d %d %d %d %s\n",
                        found ? "off" : "missed", family, seed, (*c.truth)[0], (*c.truth)[1],
                        (*c.truth)[2], (*c.truth)[3], found ? found->t[0] : 0,
                        found ? found->t[1] : 0, found ? found->t[2] : 0, found ? found->t[3] : 0,
                        MarkerDeclineKey(search.declined));
        // A missed phase: the samples from before its first instant past its last.
        if (g_dump && !found && worst > 3) {
            std::printf("   ");
            for (int n = std::max(1, (*c.truth)[0] - 6);
                 n <= std::min(int(c.samples.size()), (*c.truth)[3] + 14); ++n)
                std::printf(" %s%d", std::count(c.truth->begin(), c.truth->end(), n) ? "T" : "",
                            c.samples[size_t(n - 1)]);
            std::printf("\n");
        }
        // The samples around each marker off by more than 2, with the levels.
        for (int j = 0; g_dump && found && j < 4; ++j) {
            if (std::abs(found->t[j] - (*c.truth)[j]) <= 2)
                continue;
            std::printf("    edge %d, levels %.0f -> %.0f, noise %.1f:", j + 1, found->levels[j],
                        found->levels[j + 1], found->noise);
            const int from = std::max(1, std::min(found->t[j], (*c.truth)[j]) - 4);
            const int to =
                std::min(int(c.samples.size()), std::max(found->t[j], (*c.truth)[j]) + 8);
            for (int n = from; n <= to; ++n)
                std::printf(" %s%d",
                            n == (*c.truth)[j] ? "T"
                            : n == found->t[j] ? "F"
                                               : "",
                            c.samples[size_t(n - 1)]);
            std::printf("\n");
        }
    }
    for (int j = 0; j < 4; ++j)
        tally.errors.push_back(found ? std::abs(found->t[j] - (*c.truth)[j]) : kMissed);
}

struct Row {
    std::string family;
    double noise;
    Tally tally;
};

void Print(const Row& row) {
    const Tally& t = row.tally;
    std::vector<int> e = t.errors;
    std::sort(e.begin(), e.end());
    const auto within = [&e](int samples) {
        return e.empty() ? 0.0
                         : 100.0 *
                               double(std::count_if(e.begin(), e.end(),
                                                    [samples](int v) { return v <= samples; })) /
                               double(e.size());
    };
    // The percentile and the largest error over the phases found.
    std::vector<int> found;
    std::copy_if(e.begin(), e.end(), std::back_inserter(found), [](int v) { return v < kMissed; });
    const int p99 = found.empty() ? 0 : found[size_t(0.99 * double(found.size() - 1))];
    const int largest = found.empty() ? 0 : found.back();
    std::printf("%-19s %5.1f %% %6d %8.2f%% %8.2f%% %5d %5d %6d %8.2f%% %5d of %4d %7.0f %7.0f\n",
                row.family.c_str(), row.noise, t.phases, within(2), within(3), p99, largest,
                t.missed, t.phases ? 100.0 * t.missed / t.phases : 0.0, t.shapesFound, t.shapes,
                t.calls ? 1e6 * t.seconds / t.calls : 0.0,
                t.calls ? 1e6 * t.cpuSeconds / t.calls : 0.0);
}

// The goal: within 2 samples at 1 % noise >= 99.5 %, within 3 at 3 % >= 98 %,
// at most 1 % missed, no shape found, under 1 ms of processor time a phase.
bool MeetsGoal(const Row& row) {
    const Tally& t = row.tally;
    if (t.shapesFound > 0 || (t.calls && t.cpuSeconds / t.calls >= 1e-3))
        return false;
    if (t.phases == 0)
        return true;
    const auto share = [&t](int samples) {
        return double(std::count_if(t.errors.begin(), t.errors.end(),
                                    [samples](int v) { return v <= samples; })) /
               double(t.errors.size());
    };
    if (t.missed > 0.01 * t.phases)
        return false;
    if (row.noise <= 1 && share(2) < 0.995)
        return false;
    if (row.noise <= 3 && share(3) < 0.98)
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool tuning = false;
    int captures = 1000;
    std::string only;  // --only TEXT: the families whose name holds it
    std::string skip;  // --skip TEXT: not those whose name begins with it
    quint32 first = 0; // --seed S: start there
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tuning") == 0)
            tuning = true;
        else if (std::strcmp(argv[i], "--show-found") == 0)
            g_showFound = true;
        else if (std::strcmp(argv[i], "--dump") == 0)
            g_showFound = g_dump = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--skip") == 0 && i + 1 < argc)
            skip = argv[++i];
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            first = quint32(std::atol(argv[++i]));
        else
            captures = std::max(1, std::atoi(argv[i]));
    }
    const quint32 base = first ? first : tuning ? kTuningSeed : kHeldOutSeed;
    std::printf("%s seeds %u..%u, %d captures per family and noise level\n",
                tuning ? "tuning" : "held-out", base, base + quint32(captures) - 1, captures);
    std::printf("%-19s %7s %6s %9s %9s %5s %5s %6s %9s %12s %7s %7s\n", "family", "noise", "phases",
                "<=2 samp", "<=3 samp", "p99", "max", "missed", "missed", "none found", "us/call",
                "cpu us");

    const std::vector<CaptureSource> sources = CaptureSources();

    bool all = true;
    for (const CaptureSource& source : sources) {
        if (source.name.find(only) == std::string::npos ||
            (!skip.empty() && source.name.rfind(skip, 0) == 0))
            continue;
        for (double noise : kNoises) {
            Row row{source.name, noise, {}};
            for (int k = 0; k < captures; ++k)
                Measure(source.make(base + quint32(k), noise), row.tally, source.name.c_str(),
                        base + quint32(k));
            Print(row);
            if (!MeetsGoal(row)) {
                all = false;
                std::printf("  ^ misses the goal\n");
            }
        }
    }
    std::printf("goal %s\n", all ? "met on every family and noise level" : "missed");
    return 0;
}
