/*
 * Maps a test record's samples and times onto the chart's vertical and sample scales. PhaseBand
 * gives each phase a slice of the shared range. BandLevels and LevelsOnScale scale samples into
 * that slice from the shown record's smallest and largest values. IndexAtTime turns a time into a
 * sample index, and MaxSample gives the largest value for the ruler.
 */
#include "ChartMath.h"

#include <algorithm>
#include <cmath>

std::pair<double, double> PhaseBand(int phase, bool inverted, double a, double b) {
    // q is 0, 1, 2 for phases A, B, C, or 2, 1, 0 when inverted.
    const int q = inverted ? 3 - phase : phase - 1;
    // A band spans twelfths 12q + 1 to 12q + 11 of 36, leaving a gap of 1 at each end; phase B on
    // 0..36 gets 13..23.
    return {a + (b - a) * (12 * q + 1) / 36, a + (b - a) * (12 * q + 11) / 36};
}

double ScaleFactor(double largest, double smallest, double upper, double lower) {
    // A flat trace gets factor 0, which puts every level on lower.
    return largest == smallest ? 0 : (upper - lower) / (largest - smallest);
}

std::vector<double> BandLevels(const TestRecord& record, int phase, double lower, double upper) {
    // Starting from sample 1 avoids a sentinel; the loop reads sample 1 again harmlessly.
    qint32 largest = record.SampleAt(phase, 1);
    qint32 smallest = largest;
    for (int i = 1; i <= kSampleCount; ++i) {
        largest = std::max(largest, record.SampleAt(phase, i));
        smallest = std::min(smallest, record.SampleAt(phase, i));
    }
    const double f = ScaleFactor(largest, smallest, upper, lower);
    std::vector<double> levels(kSampleCount);
    for (int i = 1; i <= kSampleCount; ++i)
        levels[size_t(i - 1)] = lower + (double(record.SampleAt(phase, i)) - smallest) * f;
    return levels;
}

std::vector<double> LevelsOnScale(const TestRecord& shown, const TestRecord& other, int phase,
                                  double lower, double upper) {
    qint32 largest = shown.SampleAt(phase, 1);
    qint32 smallest = largest;
    for (int i = 1; i <= kSampleCount; ++i) {
        largest = std::max(largest, shown.SampleAt(phase, i));
        smallest = std::min(smallest, shown.SampleAt(phase, i));
    }
    const double f = ScaleFactor(largest, smallest, upper, lower);
    // minmax lets the clamp work whichever of lower and upper is larger.
    const auto [low, high] = std::minmax(lower, upper);
    std::vector<double> levels(kSampleCount);
    for (int i = 1; i <= kSampleCount; ++i)
        levels[size_t(i - 1)] =
            std::clamp(lower + (double(other.SampleAt(phase, i)) - smallest) * f, low, high);
    return levels;
}

int IndexAtTime(double ms) {
    // There are ten samples per ms; 0.25 ms gives 2.5, which rounds to 2.
    const double index = std::nearbyint(ms * 10);
    // Far outside the chart reads as outside the samples, never as overflow.
    return index < -1 ? -1 : index > kSampleCount + 1 ? kSampleCount + 1 : int(index);
}

qint32 MaxSample(const TestRecord& record) {
    // The scan covers all three phases, starting from phase A's first sample.
    qint32 largest = record.SampleAt(kPhaseA, 1);
    for (int p : {kPhaseA, kPhaseB, kPhaseC})
        for (int i = 1; i <= kSampleCount; ++i)
            largest = std::max(largest, record.SampleAt(p, i));
    return largest == 0 ? 1000 : largest;
}
