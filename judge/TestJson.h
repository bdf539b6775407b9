#pragma once

#include "Analysis.h"
#include "Json.h"
#include "Judge.h"
#include "MarkerFinder.h"

#include <QByteArray>
#include <QString>
#include <array>

// A test as JSON, written once for every program that gives it: what
// `oltc-cli show --json` prints and what the web view's API answers.

// With `found` (--auto-markers), which phases' markers were found; the JSON
// also says how clearly (`quality`, the finder's; null where none was found)
// and, with `declined`, why a drawn phase holds none (the rule that failed,
// as a fixed key and in words; null where found or not drawn).
QByteArray ShowText(const QString& path, const TestRecord& record, const TransitionMarkers& markers,
                    const std::array<bool, 3>* found = nullptr);
QByteArray ShowJson(const QString& path, const TestRecord& record, const TransitionMarkers& markers,
                    int depth, const std::array<bool, 3>* found = nullptr,
                    const std::array<double, 3>* quality = nullptr,
                    const std::array<MarkerDecline, 3>* declined = nullptr,
                    const JsonMembers& extra = {});

// The verdict and findings of a judged test, as members to add to the above.
JsonMembers JudgedMembers(const JudgedTest& judged, int depth);
