#pragma once

#include "Archive.h"

#include <functional>

struct SyncResult {
    bool ok = false;
    int tests = 0;     // the tests looked at
    int added = 0;     // of them, new to the target
    int campaigns = 0; // campaigns looked at
    int conflicts = 0; // tests and campaigns of the target with an open conflict they did not have
    QString error;
    bool serverLost = false;
};

// Copies into `to` what `from` holds of the tests `filter` selects and `to`
// lacks: tests, sightings, revisions, and the campaigns of the tap
// changers it names (all, unless it names tests by id); concurrent revisions become conflicts. A
// union, in batches of one transaction each: run again after a cut, it goes on where it stopped;
// nothing is ever removed. `progress` gets (done, total).
SyncResult CopyArchive(Archive& from, Archive& to, const ArchiveFilter& filter,
                       const std::function<void(int, int)>& progress = {});
