#pragma once

#include "MarkerFinder.h"

// The marker finder as it stood before it was made faster: the yardstick
// that the faster one must match bit for bit.
namespace reference {
std::optional<FoundMarkers> FindMarkers(const qint32* samples, int count);
}
