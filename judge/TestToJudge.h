#pragma once

#include "Judge.h"

// A test ready for the judge: by the markers kept for it, phase by phase
// (a phase counts as holding a transition when its markers are set), the
// phases without kept markers by those the marker finder places.
TestToJudge PrepareTest(std::shared_ptr<const TestRecord> record, const QString& id,
                        const QString& file,
                        const std::optional<TransitionMarkers>& kept = std::nullopt,
                        std::array<bool, 3> keptPhases = {true, true, true});

struct TestToPrepare {
    std::shared_ptr<const TestRecord> record;
    QString id, file;
    std::optional<TransitionMarkers> kept;
    std::array<bool, 3> keptPhases = {true, true, true}; // of `kept`, those kept
};

// PrepareTest of many, the finder's work spread over the machine's cores.
QList<TestToJudge> PrepareTests(const QList<TestToPrepare>& tests);
