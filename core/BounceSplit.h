#pragma once

// A contact's bounce that the five pieces read as a stage.

#include <QtGlobal>
#include <array>

namespace markers {

// A piece of up to two contact bounces beside a steady level whose level
// lies between those beside it (the steps do not turn there) is that
// contact's bounce read as a stage, and a stage went missing for it. The
// piece joins what its contact opens: the new tap after the last contact
// (`which` 1), the first stage after the first (`which` 2); and of the
// inner pieces, the one a single split explains best is split in two.
// False when the pieces are not so.
bool ResplitBounce(const qint32* x, std::array<int, 6>& edge, int which);

} // namespace markers
