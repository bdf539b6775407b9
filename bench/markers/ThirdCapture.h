#pragma once

#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

// A third generator, only ever measured, never tuned on: contacts that
// bounce like a dropped ball (returns shortening, gaps widening) on
// raised-cosine edges, with noise summed from uniforms, mains ripple, a
// straight drift; and shapes with bouncing contacts that are no transition.
enum ThirdFamily { ThirdBounce, ThirdBounceNone, kThirdFamilies };
inline const char* const kThirdFamilyNames[kThirdFamilies] = {"bounce", "bouncing none"};

struct ThirdCapture {
    std::vector<qint32> samples;             // 2688, 0.01 ohm
    std::optional<std::array<int, 4>> truth; // 1-based; none: no transition
};

// Noise as a share (percent) of the smallest level step.
ThirdCapture MakeThirdCapture(int family, quint32 seed, double noisePercent);
