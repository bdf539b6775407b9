#pragma once

#include "Archive.h"
#include "TestToJudge.h"

#include <QStringList>
#include <functional>

// The tests of these .cty files and folders (taken as CollectTestFiles
// takes them), with the markers `kept` gives by id; a line for each that
// cannot be read goes to `refused` (its name and why), the folders skipped
// as walked already (a link back up) to `skipped`.
QList<TestToPrepare>
ReadTestsOf(const QStringList& paths,
            const std::function<std::optional<TransitionMarkers>(const QString& id)>& kept,
            QStringList* refused, QStringList* skipped = nullptr);

// The markers kept for a test, where the archive's own are not the last word
// (a window's that wait to be written).
using KeptLookup = std::function<std::optional<MarkerRevision>(const QString& id)>;

// The tests of an archive that `which` chooses (by ids, or place, device and
// dates), each with the markers kept for it, handed to `take` one at a time,
// so that their samples need not all be held at once; `take` returns false
// to stop. `device` is the device most of them are of (the first by name
// among equals), `missing` a line for each test listed but not held. False
// when a read of the archive failed (its Error() says why) or `take`
// stopped: what was handed on is then not the whole.
bool ReadArchivedTests(Archive& archive, const ArchiveFilter& which,
                       const std::function<bool(TestToPrepare)>& take, QString* device = nullptr,
                       QStringList* missing = nullptr, const KeptLookup& kept = {});
