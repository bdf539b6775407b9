#pragma once

#include "TestToJudge.h"

#include <QStringList>
#include <functional>

// The tests of these .cty files and folders (searched through, each real
// folder once), with the markers `kept` gives by id; the names of those that
// cannot be read go to `refused`, the folders skipped as walked already (a
// link back up) to `skipped`.
QList<TestToPrepare>
ReadTestsOf(const QStringList& paths,
            const std::function<std::optional<TransitionMarkers>(const QString& id)>& kept,
            QStringList* refused, QStringList* skipped = nullptr);
