/*
 * Copies into one archive what another holds of the tests a filter selects, batch by batch. For
 * each batch the target says which ids it knows, and the source gives full rows for the rest but
 * only sightings and revisions for the known ones. One Merge takes both. Campaigns follow when the
 * filter names no ids. The first failed call ends the copy with that side's error, and batches
 * already merged stay.
 */
#include "ArchiveSync.h"

#include <QSet>

namespace {
constexpr int kSyncBatch = 200;
}

SyncResult CopyArchive(Archive& from, Archive& to, const ArchiveFilter& filter,
                       const std::function<void(int, int)>& progress) {
    SyncResult result;
    // Each read's failure is taken before the next read clears it.
    const auto failed = [&](Archive& where) {
        result.error = where.Location().Shown() + QStringLiteral(": ") + where.Error();
        result.serverLost = where.LastFailure() == Archive::Failure::Server;
        return result;
    };
    const auto ids = from.Ids(filter);
    if (!ids)
        return failed(from);
    // With 450 ids the batches are 200, 200 and 50.
    for (qsizetype start = 0; start < ids->size(); start += kSyncBatch) {
        const QStringList batch = ids->mid(start, kSyncBatch);
        ArchiveFilter these;
        these.ids = batch;
        const auto there = to.Ids(these);
        if (!there)
            return failed(to);
        const QSet<QString> known(there->begin(), there->end());
        QStringList missing;
        for (const QString& id : batch)
            if (!known.contains(id))
                missing << id;
        auto rows = from.Rows(missing);
        if (!rows)
            return failed(from);
        // Known tests still get the source's sightings and revisions, but their rows are not sent
        // again.
        const auto revisions = from.Rows(*there, false);
        if (!revisions)
            return failed(from);
        rows->sightings += revisions->sightings;
        rows->revisions += revisions->revisions;
        const auto merged = to.Merge(*rows);
        if (!merged)
            return failed(to);
        result.added += merged->added;
        result.conflicts += merged->conflicts;
        // Counts every test of the batch, known or not, so progress gets (200, 450), (400, 450),
        // (450, 450).
        result.tests += int(batch.size());
        if (progress)
            progress(result.tests, int(ids->size()));
    }
    // The campaigns of the tap changers asked for, with all they hold: their
    // tests that were left out stay in the source.
    if (filter.ids.isEmpty()) {
        CampaignFilter which;
        which.device = filter.device;
        which.place = filter.place;
        const auto campaigns = from.CampaignIds(which);
        if (!campaigns)
            return failed(from);
        for (qsizetype start = 0; start < campaigns->size(); start += kSyncBatch) {
            const auto rows = from.CampaignRowsOf(campaigns->mid(start, kSyncBatch));
            if (!rows)
                return failed(from);
            const auto merged = to.MergeCampaigns(*rows);
            if (!merged)
                return failed(to);
            result.campaigns += int(rows->campaigns.size());
            result.conflicts += merged->conflicts;
        }
    }
    result.ok = true;
    return result;
}
