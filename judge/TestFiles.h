#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <utility>

// The test files that `operands` name: a file ending in .cty as given, a
// folder searched through (its .cty files, depth first in name order, by
// their own bytes; each real folder once, those only links reach after the
// rest). What cannot be taken goes to `refused`, one line each: the name and
// why. A folder skipped, as walked already, is a line in `skipped`
// ("a/current: a link to a folder already walked"). Every reader of tests
// from files and folders takes them with these rules.
QStringList CollectTestFiles(const QStringList& operands, QStringList& refused,
                             QStringList& skipped);

// The bytes of one test file (its first 32356); nothing, with a line in
// `refused`, when it cannot be read or is too short for a test.
std::optional<QByteArray> ReadTest(const QString& path, QStringList& refused);

// The test files' bytes (their first 32356), with their paths; a file that
// cannot be read or is too short for a test goes to `refused`.
QList<std::pair<QString, QByteArray>> ReadTests(const QStringList& files, QStringList& refused);
