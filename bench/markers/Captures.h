#pragma once

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One capture: its samples, its true instants (none: no transition).
struct Capture {
    std::vector<qint32> samples;
    std::optional<std::array<int, 4>> truth;
};

// Noise levels, as a share (percent) of the smallest level step.
inline constexpr double kNoises[] = {0.5, 1, 2, 3, 5};

// A family of captures, made from a seed and a noise level.
struct CaptureSource {
    std::string name;
    std::function<Capture(quint32 seed, double noisePercent)> make;
};

// Every family both generators make: the simulator's (SimCapture) and the
// bench's own (OtherCapture), transitions and shapes that are none.
std::vector<CaptureSource> CaptureSources();

// A phase of a test of the simulator's campaigns, as the summary bench
// makes them (one campaign in fifty with a slow phase; here also a worn
// resistor and an interruption now and then): test n counts from 0.
Capture CampaignCapture(quint32 n);
