/*
 * Queues the archive writes a session could not make, in the order they came, and replays them
 * with Flush. A test entry carries the test's bytes; a marker entry carries markers. AddTest skips
 * a test whose bytes already wait. SetMarkers overwrites the waiting markers of an id in place.
 * Push caps the queue by dropping the oldest entry. Flush writes from the front and stops at the
 * first failure, which stays at the front for the next call.
 */
#include "PendingWrites.h"

#include "TestBody.h"
#include "TestFile.h"

void PendingWrites::Push(Entry entry) {
    entries_.append(std::move(entry));
    // Each Push adds one entry, so at most one entry needs to go.
    if (entries_.size() > kMaxEntries) {
        entries_.removeFirst();
        ++dropped_;
    }
}

void PendingWrites::AddTest(const QByteArray& bytes, TestSource source, const QString& file,
                            const QDateTime& when) {
    const QString id = TestId(bytes);
    for (const Entry& e : entries_)
        if (e.id == id && !e.bytes.isEmpty())
            return;
    // The bytes are cut to kTestFileSize, and the empty markers mark this entry as a test.
    Push({id, bytes.left(kTestFileSize), source, file, std::nullopt, {}, when});
}

void PendingWrites::SetMarkers(const QString& id, const TransitionMarkers& markers,
                               const QString& how, const QDateTime& when) {
    // Markers updated in place keep their place in the queue, so they still come after the test
    // they belong to.
    for (Entry& e : entries_)
        if (e.id == id && e.markers) {
            e.markers = markers;
            e.how = how;
            e.when = when;
            return;
        }
    Push({id, {}, TestSource::File, {}, markers, how, when});
}

std::optional<TransitionMarkers> PendingWrites::MarkersOf(const QString& id) const {
    for (const Entry& e : entries_)
        if (e.id == id && e.markers)
            return e.markers;
    return std::nullopt;
}

bool PendingWrites::Flush(Archive& archive) {
    while (!entries_.isEmpty()) {
        const Entry& e = entries_.front();
        if (e.markers) {
            if (!archive.AddMarkers(e.id, *e.markers, e.how, e.when))
                return false;
        } else {
            const AddResult added = archive.Add(e.bytes, e.source, e.file, e.when);
            if (added.outcome == AddOutcome::Failed)
                return false;
            // On Refused, every entry of that id is removed, its markers too, and counted in
            // dropped_; the loop then goes on from the new front. On Failed, the entry stays for
            // the next Flush.
            if (added.outcome == AddOutcome::Refused) {
                // Never a test: what was moved on it has nowhere to go.
                const QString id = e.id;
                entries_.removeIf([&](const Entry& x) { return x.id == id; });
                ++dropped_;
                continue;
            }
        }
        entries_.removeFirst();
    }
    return true;
}
