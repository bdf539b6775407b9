// Time of FindMarkers per capture, single thread, against the finder it
// replaced: over a mix of every family and noise level both generators
// make, and over the summary's own captures (the simulator's campaigns).
#include "Captures.h"
#include "MarkerFinder.h"
#include "ReferenceFinder.h"

#include <benchmark/benchmark.h>

namespace {

// Ten captures of each family and noise level, seeds clear of the tuning range.
const std::vector<Capture>& Mix() {
    static const std::vector<Capture> mix = [] {
        std::vector<Capture> v;
        for (const CaptureSource& source : CaptureSources())
            for (double noise : kNoises)
                for (quint32 seed = 6'000'000; seed < 6'000'010; ++seed)
                    v.push_back(source.make(seed, noise));
        return v;
    }();
    return mix;
}

const std::vector<Capture>& Campaigns() {
    static const std::vector<Capture> campaigns = [] {
        std::vector<Capture> v;
        for (quint32 n = 0; n < 600; ++n)
            v.push_back(CampaignCapture(n));
        return v;
    }();
    return campaigns;
}

template <typename Finder>
void Run(benchmark::State& state, const std::vector<Capture>& captures, Finder find) {
    size_t k = 0;
    for (auto _ : state) {
        const Capture& c = captures[k];
        benchmark::DoNotOptimize(find(c.samples.data(), int(c.samples.size())));
        k = k + 1 == captures.size() ? 0 : k + 1;
    }
    state.SetLabel("per capture");
}

void BM_FindMarkersMix(benchmark::State& state) {
    Run(state, Mix(), [](const qint32* x, int n) { return FindMarkers(x, n); });
}
void BM_ReferenceFindMarkersMix(benchmark::State& state) {
    Run(state, Mix(), [](const qint32* x, int n) { return reference::FindMarkers(x, n); });
}
void BM_FindMarkersCampaigns(benchmark::State& state) {
    Run(state, Campaigns(), [](const qint32* x, int n) { return FindMarkers(x, n); });
}
void BM_ReferenceFindMarkersCampaigns(benchmark::State& state) {
    Run(state, Campaigns(), [](const qint32* x, int n) { return reference::FindMarkers(x, n); });
}
BENCHMARK(BM_FindMarkersMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFindMarkersMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMarkersCampaigns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFindMarkersCampaigns)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
