// The marker finder against the one it grew from (ReferenceFinder, the
// finder before it was made faster, which that made no difference to): on
// every capture of every family the generators make, at every noise level,
// found or not, and bit for bit the instants, levels, noise and quality.
// Since the finder holds through long contact bounce the two differ where
// that reading acts: the differences are printed (--quiet: only counted),
// by kind (found only now, found only before, found by both but not the
// same), with the time each takes per capture; exits 1 on any difference.
//
// usage: finder_compare [--seed S] [--quiet] [CAPTURES]
//   CAPTURES per family and noise level (default 400), seeds from S
//   (default 5,000,000: clear of the tuning range and of marker_accuracy's
//   default); five times as many of the simulator's campaign phases, of
//   captures cut short and of captures moved out of 16 bits.
#include "Captures.h"
#include "MarkerFinder.h"
#include "ReferenceFinder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Bitwise, so that even a sign of zero or a last bit of a level counts.
bool Same(const std::optional<FoundMarkers>& a, const std::optional<FoundMarkers>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->t == b->t &&
           std::memcmp(a->levels.data(), b->levels.data(), sizeof(a->levels)) == 0 &&
           std::memcmp(&a->noise, &b->noise, sizeof(double)) == 0 &&
           std::memcmp(&a->quality, &b->quality, sizeof(double)) == 0;
}

void Show(const char* name, const std::optional<FoundMarkers>& f) {
    if (!f) {
        std::printf("    %s: none\n", name);
        return;
    }
    std::printf("    %s: t %d %d %d %d, levels %a %a %a %a %a, noise %a, quality %a\n", name,
                f->t[0], f->t[1], f->t[2], f->t[3], f->levels[0], f->levels[1], f->levels[2],
                f->levels[3], f->levels[4], f->noise, f->quality);
}

bool g_quiet = false;

struct Tally {
    long captures = 0, found = 0, differences = 0;
    long gained = 0, lost = 0; // found only now, only before
    double oldSeconds = 0, newSeconds = 0;
};

void Compare(const Capture& c, Tally& tally, const std::string& what) {
    const int count = int(c.samples.size());
    const auto t0 = Clock::now();
    const auto before = reference::FindMarkers(c.samples.data(), count);
    const auto t1 = Clock::now();
    const auto after = FindMarkers(c.samples.data(), count);
    const auto t2 = Clock::now();
    tally.oldSeconds += std::chrono::duration<double>(t1 - t0).count();
    tally.newSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++tally.captures;
    tally.found += after.has_value();
    if (Same(before, after))
        return;
    ++tally.differences;
    tally.gained += after && !before;
    tally.lost += before && !after;
    if (g_quiet)
        return;
    std::printf("  differs: %s\n", what.c_str());
    Show("before", before);
    Show("after", after);
}

void Print(const std::string& name, const Tally& t) {
    std::printf("%-24s %7ld %7ld %6ld %6ld %6ld %10.0f %10.0f %6.2f\n", name.c_str(), t.captures,
                t.found, t.differences, t.gained, t.lost, 1e9 * t.oldSeconds / double(t.captures),
                1e9 * t.newSeconds / double(t.captures), t.oldSeconds / t.newSeconds);
}

} // namespace

int main(int argc, char** argv) {
    quint32 first = 5'000'000;
    int captures = 400;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0)
            g_quiet = true;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            first = quint32(std::strtoul(argv[++i], nullptr, 10));
        else
            captures = std::max(1, std::atoi(argv[i]));
    }
    std::printf("seeds %u..%u, %d captures per family and noise level\n", first,
                first + quint32(captures) - 1, captures);
    std::printf("%-24s %7s %7s %6s %6s %6s %10s %10s %6s\n", "family", "compared", "found",
                "differ", "gained", "lost", "ns before", "ns after", "faster");
    Tally all;
    const auto add = [&all](const Tally& t) {
        all.captures += t.captures;
        all.found += t.found;
        all.differences += t.differences;
        all.gained += t.gained;
        all.lost += t.lost;
        all.oldSeconds += t.oldSeconds;
        all.newSeconds += t.newSeconds;
    };
    for (const CaptureSource& source : CaptureSources()) {
        Tally family;
        for (double noise : kNoises)
            for (int k = 0; k < captures; ++k) {
                const quint32 seed = first + quint32(k);
                Compare(source.make(seed, noise), family,
                        source.name + ", seed " + std::to_string(seed) + ", noise " +
                            std::to_string(noise) + " %");
            }
        Print(source.name, family);
        add(family);
    }
    // The summary's captures: phases of the simulator's campaigns.
    Tally campaigns;
    for (int k = 0; k < 5 * captures; ++k) {
        const quint32 n = first + quint32(k);
        Compare(CampaignCapture(n), campaigns, "campaign phase " + std::to_string(n));
    }
    Print("sim campaigns", campaigns);
    add(campaigns);
    // Bare samples as a caller may pass them: cut to any length (blocks
    // that do not divide it, odd pairs), and shifted or stretched out of
    // the tester's 16 bits (below 0, beyond 65535), where the finder takes
    // its slower, general roads.
    const std::vector<CaptureSource> sources = CaptureSources();
    Tally cut, shifted;
    for (int k = 0; k < 5 * captures; ++k) {
        const quint32 seed = first + quint32(k);
        const CaptureSource& source = sources[size_t(k) % sources.size()];
        Capture c = source.make(seed, kNoises[size_t(k / 7) % std::size(kNoises)]);
        const std::string what = source.name + ", seed " + std::to_string(seed);
        Capture part{std::vector<qint32>(c.samples.begin(),
                                         c.samples.begin() + 80 + int(seed * 7919u % 2609u)),
                     std::nullopt};
        Compare(part, cut, what + ", cut to " + std::to_string(part.samples.size()));
        const qint32 offset = k % 2 ? -40000 : 100000, scale = k % 3 ? 1 : 300;
        for (qint32& v : c.samples)
            v = v * scale + offset;
        Compare(c, shifted, what + ", shifted");
    }
    Print("cut short", cut);
    Print("out of 16 bits", shifted);
    add(cut);
    add(shifted);
    Print("all", all);
    std::printf("%ld captures compared, %ld differences (%ld found only now, %ld only before)\n",
                all.captures, all.differences, all.gained, all.lost);
    return all.differences == 0 ? 0 : 1;
}
