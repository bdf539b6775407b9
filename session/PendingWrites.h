#pragma once

#include "Archive.h"

#include <QDateTime>
#include <QList>
#include <optional>

// What the session could not write to its archive (a full disk, a file
// another program holds or that cannot be written), in order, until it
// can: the tests shown, and the markers last moved on each.
class PendingWrites {
public:
    // Beyond this many the oldest go, counted in Dropped(): a bound on the
    // memory of a window whose archive never comes back.
    static constexpr int kMaxEntries = 500;

    void AddTest(const QByteArray& bytes, TestSource source, const QString& file,
                 const QDateTime& when);
    // The markers of a test; they replace any that wait for it.
    void SetMarkers(const QString& id, const TransitionMarkers& markers, const QString& how,
                    const QDateTime& when);
    std::optional<TransitionMarkers> MarkersOf(const QString& id) const;

    bool Empty() const { return entries_.isEmpty(); }
    int Size() const { return int(entries_.size()); }
    int Dropped() const { return dropped_; }

    // Writes what waits, oldest first, each written one gone; stops at the
    // first the archive refuses. True when nothing is left; else the
    // archive's Error() says why.
    bool Flush(Archive& archive);

private:
    struct Entry {
        QString id;
        QByteArray bytes; // a test to add, or
        TestSource source = TestSource::File;
        QString file;
        std::optional<TransitionMarkers> markers; // its markers
        QString how;
        QDateTime when;
    };
    void Push(Entry entry);

    QList<Entry> entries_;
    int dropped_ = 0;
};
