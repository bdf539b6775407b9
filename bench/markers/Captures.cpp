/*
 * Supplies the capture sets the marker benches run on, as named families whose make function turns
 * a seed and a noise percent into samples plus true instants, or into samples with no truth for
 * shapes that hold no transition. The simulator's families derive a SimShape from a SimRandom
 * seeded by seed, phase and family, then let SimCaptureOf draw the samples. The other and third
 * generators' families are wrapped as they stand. CampaignCapture maps a running number onto one
 * phase of one test of a simulated campaign, with faults on some seeds. CaptureSources builds its
 * list afresh on each call, in this order: simulator families, the two no-transition sources,
 * other, then third.
 */
#include "Captures.h"

#include "OtherCapture.h"
#include "SimCampaign.h"
#include "SimCapture.h"
#include "SimRandom.h"
#include "ThirdCapture.h"

namespace {

// The simulator's families: which edges and which disturbances; the rest
// (unlike resistors, stages of 1 to 12 ms anywhere, falling or rising,
// drift, ripple) is drawn for every capture.
enum Family { Ramps, Settling, Spikes, BackBounce, Impulses, Everything, LongBounce, kFamilies };
// Indexed by Family, so the names must stay in the enum's order.
const char* const kFamilyNames[kFamilies] = {
    "ramps",    "settling",   "spike bounce", "old-level bounce",
    "impulses", "everything", "long bounce"};

// Every draw from r consumes its sequence, so adding or reordering a draw changes all later values
// for the same seed.
SimShape FamilyShape(int family, quint32 seed, int phase, double noisePercent) {
    SimRandom r(seed, quint64(phase), 0xFA, quint64(family));
    SimShape s;
    s.unlike = true;
    s.wide = true;
    s.inverted = r.Range(0, 1);
    const bool all = family == Everything;
    // Settling always settles; Spikes and every family after it, Everything included, settle on
    // half the seeds; Ramps never does.
    const bool settle = family == Settling || ((all || family >= Spikes) && r.Range(0, 1));
    s.ramp = r.Range(1, 11); // a step to 1 ms
    // Tenths of 3 to 50, so from 0.3 to 5.0.
    s.settle = settle ? r.Range(3, 50) / 10.0 : 0;
    s.bounce = family == Spikes || (all && r.Range(0, 1));
    s.backBounce = family == BackBounce || (all && r.Range(0, 1));
    s.impulses = family == Impulses || (all && r.Range(0, 1));
    // LongBounce redraws settle, bounce (one seed in four) and impulses, overriding the values
    // drawn above.
    if (family == LongBounce) {
        // Worn contacts, on any edge, with any of the other disturbances.
        s.longBounce = true;
        s.settle = r.Range(0, 1) ? r.Range(3, 50) / 10.0 : 0;
        s.bounce = r.Range(0, 3) == 0;
        s.impulses = r.Range(0, 1);
    }
    // A first capture of the shape so far gives the smallest step that scales noise, drift and
    // ripple: step 1000 at 2 % noise gives noise 20, drift within ±500, ripple up to 20.
    const int step = SimCaptureOf(seed, phase, 1 + family, s).smallestStep;
    s.noise = step * noisePercent / 100;
    s.drift = r.Range(0, 1) ? step * r.Range(-50, 50) / 100.0 : 0;
    s.ripple = r.Range(0, 1) ? step * r.Range(0, 20) / 1000.0 : 0;
    return s;
}

Capture SimFamilyCapture(int family, quint32 seed, double noisePercent) {
    // Seed 7 gives phase 2.
    const int phase = 1 + int(seed % 3);
    const SimCapture c =
        SimCaptureOf(seed, phase, 1 + family, FamilyShape(family, seed, phase, noisePercent));
    return {std::vector<qint32>(c.samples.begin(), c.samples.end()), c.truth};
}

// The simulator's shapes that are no transition, with the noise, drift and
// ripple of a transition family: small beside the shape's own change.
Capture SimNoneCapture(int k, quint32 seed, double noisePercent) {
    const int phase = 1 + int(seed % 3);
    SimShape s = FamilyShape(Everything, seed, phase, noisePercent);
    // k % 9 + 1 picks one of the nine no-transition shapes.
    s.none = SimNone(1 + k % 9); // Flat .. Sine
    // The third argument, 99, stands apart from the families' 1 to 7.
    const SimCapture c = SimCaptureOf(seed, phase, 99, s);
    return {std::vector<qint32>(c.samples.begin(), c.samples.end()), std::nullopt};
}

// A single step and a pulse whose contacts bounce: no transition either.
Capture SimBouncingNoneCapture(quint32 seed, double noisePercent) {
    const int phase = 1 + int(seed % 3);
    SimShape s = FamilyShape(Everything, seed, phase, noisePercent);
    // Odd seeds give a bouncing step, even ones a bouncing pulse.
    s.none = seed % 2 ? SimNone::BouncingStep : SimNone::BouncingPulse;
    const SimCapture c = SimCaptureOf(seed, phase, 98, s);
    return {std::vector<qint32>(c.samples.begin(), c.samples.end()), std::nullopt};
}

} // namespace

std::vector<CaptureSource> CaptureSources() {
    std::vector<CaptureSource> sources;
    for (int f = 0; f < kFamilies; ++f)
        sources.push_back({std::string("sim ") + kFamilyNames[f], [f](quint32 seed, double noise) {
                               return SimFamilyCapture(f, seed, noise);
                           }});
    sources.push_back({"sim no transition", [](quint32 seed, double noise) {
                           // The seed also serves as k, so which shape is drawn follows the seed.
                           return SimNoneCapture(int(seed), seed, noise);
                       }});
    sources.push_back({"sim bouncing none", SimBouncingNoneCapture});
    for (int f = 0; f < kOtherFamilies; ++f)
        sources.push_back(
            {std::string("other ") + kOtherFamilyNames[f], [f](quint32 seed, double noise) {
                 OtherCapture c = MakeOtherCapture(f, seed, noise);
                 return Capture{std::move(c.samples), c.truth};
             }});
    for (int f = 0; f < kThirdFamilies; ++f)
        sources.push_back(
            {std::string("third ") + kThirdFamilyNames[f], [f](quint32 seed, double noise) {
                 ThirdCapture c = MakeThirdCapture(f, seed, noise);
                 return Capture{std::move(c.samples), c.truth};
             }});
    return sources;
}

// Each seed spans 3 phases times kSimCampaignTests tests, and seeds start at 0 here: n = 3 *
// kSimCampaignTests + 4 gives seed 1, k 2, phase 2.
Capture CampaignCapture(quint32 n) {
    const quint32 seed = n / (3 * kSimCampaignTests);
    const int k = int(n / 3 % kSimCampaignTests) + 1, phase = int(n % 3) + 1;
    QList<SimCampaignFault> faults;
    // Residues 0, 1 and 2 of 50 give a slow phase, a worn resistor or an interruption, one fault
    // at most: seed 0 has a slow phase on tap 1.
    if (seed % 50 == 0)
        faults << SimCampaignFault{SimCampaignFault::SlowPhase, int(seed % 20) + 1, 2};
    if (seed % 50 == 1)
        faults << SimCampaignFault{SimCampaignFault::WornResistor, int(seed % 20) + 1, 1};
    if (seed % 50 == 2)
        faults << SimCampaignFault{SimCampaignFault::Interruption, int(seed % 20) + 1, 3};
    const auto samples = CampaignSamples(seed, phase, k, faults);
    // No truth, so the benches can only tell whether markers were found, not how far off they are.
    return {std::vector<qint32>(samples.begin(), samples.end()), std::nullopt};
}
