#pragma once

// The samples with contact bounce and other short excursions taken out or
// filled in, for the finder to read levels and pieces through.

#include <QtGlobal>
#include <vector>

namespace markers {

// The samples with runs of one or two samples that stand off from both
// their agreeing flanks (a bounce, an impulse, a stray of chatter) set to
// the flanks' mean.
std::vector<qint32> WithoutExcursions(const qint32* raw, int count, double noise);

// The samples with runs of up to kLongBounce samples filled in: `rising`
// closes then opens (dips first), `falling` the other way.
struct Bounceless {
    std::vector<qint32> rising, falling;
};
Bounceless BouncelessOf(const qint32* raw, int count);

// Whether the stages of a transition in the running median `x` lie above
// the steady levels; the middle of the transition into `middle`.
bool StagesAbove(const qint32* x, int count, int* middle);

// The samples with each contact's bounce filled in its own way: away from
// the steady level at the first contact, toward it at the last.
std::vector<qint32> ContactsFilled(const Bounceless& bounceless, const std::vector<qint32>& cleaned,
                                   int count);

} // namespace markers
