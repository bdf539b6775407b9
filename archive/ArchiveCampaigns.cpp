// Campaigns: fields by revisions as a test's annotation, tests on taps only
// ever added, and what a list shows kept beside each campaign.
#include "Archive.h"

#include "ArchiveSql.h"
#include "RevisionGraph.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>

using namespace archive_sql;

namespace {

// Messages handed to Fail when a query on the campaign tables fails: kUnreadable after a read,
// kUnwritable after an insert or update.
const QString kUnreadable = QStringLiteral("the archive cannot be read");
const QString kUnwritable = QStringLiteral("the archive cannot be written");

// Any name that begins with the prefix counts here, including "verdict." and "verdict.x".
// IsCampaignField applies the stricter test.
bool IsVerdictField(const QString& field) {
    return field.startsWith(QLatin1String(kCampaignVerdictField));
}

// Reads the text after the prefix as an integer and returns -1 when it is not one. For example,
// "verdict.7" gives 7 and "verdict.x" gives -1.
int StepOfVerdict(const QString& field) {
    bool ok = false;
    const int step = field.mid(qsizetype(qstrlen(kCampaignVerdictField))).toInt(&ok);
    return ok ? step : -1;
}

// Returns the first problem found as a message, or an empty string when every key is a campaign
// field and every value fits its bound. QMap iterates in key order, so when there are several
// faults the alphabetically first key is reported. "profile" may hold up to kMaxCampaignProfile
// (65536) UTF-16 units; every other field may hold up to kMaxCampaignText (2000).
QString CampaignFieldsFault(const QMap<QString, QString>& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!IsCampaignField(it.key()))
            return QStringLiteral("a campaign has no field %1").arg(it.key());
        const int bound = it.key() == u"profile" ? kMaxCampaignProfile : kMaxCampaignText;
        if (it.value().size() > bound)
            return QStringLiteral("the %1 is longer than %2 characters").arg(it.key()).arg(bound);
    }
    return {};
}

} // namespace

// A verdict name passes only if its suffix is exactly what QString::number prints for the parsed
// step. So "verdict.3" passes, but "verdict.03" and "verdict.-1" fail, which leaves each tap with
// a single field name.
bool IsCampaignField(const QString& field) {
    if (IsVerdictField(field)) {
        const int step = StepOfVerdict(field);
        return step >= 0 && field == QLatin1String(kCampaignVerdictField) + QString::number(step);
    }
    // Every other name must equal an entry of kCampaignFields exactly, letter case included.
    return std::any_of(std::begin(kCampaignFields), std::end(kCampaignFields),
                       [&](const char* f) { return field == QLatin1String(f); });
}

// Keeps the order of tests. Campaign loads that list by placement time and then test id, so the
// last entry for a step is the one that stands.
QStringList ArchivedCampaign::TestsOf(int step) const {
    QStringList ids;
    for (const CampaignTest& t : tests)
        if (t.step == step)
            ids << t.test;
    return ids;
}

// Rewrites the summary columns of each campaigns row from its revisions and its campaign_tests
// rows, working in batches of kBatch ids. Only ids that have a campaigns row are updated, because
// the update loop walks the rows read back into `had`. When newConflicts is given, it is
// incremented here and never reset.
bool Archive::RefreshCampaigns(const QStringList& ids, int* newConflicts) {
    for (qsizetype start = 0; start < ids.size(); start += kBatch) {
        const QStringList some = ids.mid(start, kBatch);
        const auto revisions = RevisionsOf(some, true);
        if (!revisions)
            return false;
        // Groups the revisions by campaign id, which they carry in testId, so that FieldStates
        // sees one campaign's history at a time.
        std::map<QString, QList<Revision>> byCampaign;
        for (const Revision& r : *revisions)
            byCampaign[r.testId].append(r);
        QSqlQuery placed(Db());
        placed.setForwardOnly(true);
        placed.prepare(QStringLiteral("SELECT campaign_id, step, COUNT(*) FROM campaign_tests "
                                      "WHERE campaign_id IN (%1) GROUP BY campaign_id, step")
                           .arg(Placeholders(some.size())));
        for (const QString& id : some)
            placed.addBindValue(id);
        if (!Run(placed))
            return Fail(kUnreadable, placed.lastError());
        // The query returns one row per (campaign, step) group, so each row adds one tap and that
        // tap's test count. For example, tap 1 with two tests and tap 3 with one test give 2 taps
        // and 3 tests.
        std::map<QString, std::pair<int, int>> counts; // taps tested, tests
        while (placed.next()) {
            auto& [taps, tests] = counts[placed.value(0).toString()];
            ++taps;
            tests += placed.value(2).toInt();
        }
        if (!Finished(placed, kUnreadable))
            return false;
        // Reads the stored conflict count from before this refresh, so new conflicts can be told
        // from old ones. Its rows also decide which ids get updated.
        QSqlQuery before(Db());
        before.setForwardOnly(true);
        before.prepare(QStringLiteral("SELECT id, conflicts FROM campaigns WHERE id IN (%1)")
                           .arg(Placeholders(some.size())));
        for (const QString& id : some)
            before.addBindValue(id);
        if (!Run(before))
            return Fail(kUnreadable, before.lastError());
        std::map<QString, int> had;
        while (before.next())
            had[before.value(0).toString()] = before.value(1).toInt();
        if (!Finished(before, kUnreadable))
            return false;
        // One prepared statement is reused for every campaign. The values must be bound in
        // placeholder order, with the id last for the WHERE clause.
        QSqlQuery update(Db());
        update.prepare(QStringLiteral(
            "UPDATE campaigns SET device = ?, place = ?, report = ?, user_name = ?, taps = ?, "
            "run_order = ?, state = ?, failing = ?, tested = ?, tests = ?, conflicts = ?, "
            "device_f = ?, place_f = ? WHERE id = ?"));
        for (const auto& [id, conflictsBefore] : had) {
            // `shown` holds the displayed value of every field, verdicts included. `failing`
            // collects the steps whose shown verdict is "fail". `conflicts` counts only
            // non-verdict fields that have concurrent heads.
            QMap<QString, QString> shown;
            QList<int> failing;
            int conflicts = 0;
            for (const auto& [field, state] : FieldStates(byCampaign[id])) {
                shown[field] = state.Shown().value;
                if (IsVerdictField(field)) {
                    if (state.Shown().value == u"fail")
                        failing << StepOfVerdict(field);
                } else if (state.conflict) {
                    ++conflicts;
                }
            }
            // The steps are sorted numerically and stored as space-separated text, so steps 12 and
            // 3 become "3 12". Campaigns splits this text back into numbers.
            std::sort(failing.begin(), failing.end());
            QStringList failingText;
            for (int step : failing)
                failingText << QString::number(step);
            // Only a change from zero counts. A campaign already in conflict that gains another
            // conflicting field adds nothing.
            if (newConflicts && conflicts > 0 && conflictsBefore == 0)
                ++*newConflicts;
            // A campaign with no placed tests has no entry in counts, so operator[] yields (0, 0)
            // for it.
            const auto [tested, tests] = counts[id];
            // A field that was never revised reads as an empty string.
            const auto field = [&](const char* name) { return shown.value(QLatin1String(name)); };
            // device_f and place_f store case-folded copies of device and place. These copies are
            // the columns that the device and place filters in Campaigns match against.
            for (const QVariant& v :
                 {Bound(field("device")), Bound(field("place")), Bound(field("report")),
                  Bound(field("user")), Bound(field("taps")), Bound(field("order")),
                  Bound(field("state")), Bound(failingText.join(u' ')), QVariant(tested),
                  QVariant(tests), QVariant(conflicts), Bound(field("device").toCaseFolded()),
                  Bound(field("place").toCaseFolded()), QVariant(id)})
                update.addBindValue(v);
            if (!Run(update))
                return Fail(kUnwritable, update.lastError());
        }
    }
    return true;
}

// Checks the fields before opening a transaction. It then inserts the campaign row and its first
// revisions in that one transaction. On any failure it rolls back and returns nullopt, with the
// reason left in the archive's error.
std::optional<QString> Archive::AddCampaign(const QMap<QString, QString>& fields,
                                            const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    if (const QString fault = CampaignFieldsFault(fields); !fault.isEmpty())
        return Fail(fault), std::nullopt;
    if (!Begin())
        return std::nullopt;
    // The id is 64 random bits written in hex and left-padded with zeros to 16 digits, so 0xabc
    // becomes "0000000000000abc".
    const QString id =
        QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    QSqlQuery insert(Db());
    // Only identity, creation time and origin go in here. The summary columns are written by the
    // RefreshCampaigns call inside ReviseCampaignIn.
    insert.prepare(QStringLiteral("INSERT INTO campaigns (id, created, origin) VALUES (?, ?, ?)"));
    insert.addBindValue(id);
    insert.addBindValue(StoredTime(when));
    insert.addBindValue(origin_);
    if (!Run(insert))
        return Fail(kUnwritable, insert.lastError()), Rollback(), std::nullopt;
    // ReviseCampaignIn runs RefreshCampaigns even when fields is empty, so the new row's summary
    // columns are always written before the commit.
    if (!ReviseCampaignIn(id, fields, when) || !Commit())
        return Rollback(), std::nullopt;
    return id;
}

// Works like AddCampaign, but on an existing campaign that must be named by its full id.
bool Archive::ReviseCampaign(const QString& id, const QMap<QString, QString>& fields,
                             const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    if (const QString fault = CampaignFieldsFault(fields); !fault.isEmpty())
        return Fail(fault);
    if (!Begin())
        return false;
    // ResolveCampaign with a limit of 1 returns at most the first id that starts with the given
    // text. Comparing the result with {id} therefore demands an exact full id. If the lookup
    // itself failed, error_ already holds that reason and is kept.
    if (ResolveCampaign(id, 1) != QStringList{id})
        return Rollback(), error_.isEmpty()
                               ? Fail(QStringLiteral("no campaign %1 in the archive").arg(id))
                               : false;
    if (!ReviseCampaignIn(id, fields, when) || !Commit())
        return Rollback(), false;
    return true;
}

// Runs inside the caller's transaction. It builds one revision for each given field that would
// change something, then inserts those revisions and refreshes the campaign's summary.
bool Archive::ReviseCampaignIn(const QString& id, const QMap<QString, QString>& fields,
                               const QDateTime& when) {
    const auto known = RevisionsOf({id}, true);
    if (!known)
        return false;
    const auto states = FieldStates(*known);
    QList<Revision> revisions;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        Revision r;
        r.testId = id;
        r.origin = origin_;
        r.field = it.key();
        r.value = Storable(it.value());
        r.setAt = when;
        // Take field "state", shown as "open" with no conflict. Writing "open" adds nothing, while
        // writing "done" adds a revision whose single parent is the current head. If two heads
        // conflict, even writing the shown value adds a revision with both heads as parents, and
        // that revision supersedes them.
        if (const auto state = states.find(r.field); state != states.end()) {
            // Unchanged and settled: nothing to add.
            if (!state->second.conflict && state->second.Shown().value == r.value)
                continue;
            for (const Revision& head : state->second.heads)
                r.parents << head.id;
        } else if (r.value.isEmpty()) {
            continue;
        }
        // The id is computed from the campaign, field, value and parents. MergeCampaigns
        // recomputes it the same way to reject revisions whose content no longer matches their id.
        r.id = RevisionId(id, r.field, r.value, r.parents);
        revisions << r;
    }
    return InsertRevisions(revisions, true) && RefreshCampaigns({id});
}

// Places a test on a tap. Both the campaign and the test must resolve exactly, and everything runs
// in one transaction. If the row would conflict with an existing one, ON CONFLICT DO NOTHING
// leaves the table unchanged.
bool Archive::PlaceInCampaign(const QString& id, int step, const QString& test,
                              const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    if (!Begin())
        return false;
    if (ResolveCampaign(id, 1) != QStringList{id})
        return Rollback(), error_.isEmpty()
                               ? Fail(QStringLiteral("no campaign %1 in the archive").arg(id))
                               : false;
    // The test must be named by its full id, under the same rule as the campaign.
    if (Resolve(test, 1) != QStringList{test})
        return Rollback(), error_.isEmpty()
                               ? Fail(QStringLiteral("no test %1 in the archive").arg(test))
                               : false;
    QSqlQuery insert(Db());
    insert.prepare(QStringLiteral("INSERT INTO campaign_tests (campaign_id, step, test_id, "
                                  "placed_at, origin) VALUES (?, ?, ?, ?, ?) "
                                  "ON CONFLICT DO NOTHING"));
    for (const QVariant& v : {QVariant(id), QVariant(step), QVariant(test),
                              QVariant(StoredTime(when)), QVariant(origin_)})
        insert.addBindValue(v);
    if (!Run(insert))
        return Fail(kUnwritable, insert.lastError()), Rollback(), false;
    // The summary counts are refreshed inside the same transaction, so the list view agrees with
    // the placed tests once the commit succeeds.
    if (!RefreshCampaigns({id}) || !Commit())
        return Rollback(), false;
    return true;
}

// Loads one campaign in three reads: its row, the shown value of each field from its revisions,
// and its placed tests, oldest first. Only an exact id matches. A missing id or any failed query
// gives nullopt with an error set.
std::optional<ArchivedCampaign> Archive::Campaign(const QString& id) {
    const Watched watched(*this);
    Clear();
    ArchivedCampaign campaign;
    {
        QSqlQuery query(Db());
        query.prepare(
            QStringLiteral("SELECT id, created, origin, conflicts FROM campaigns WHERE id = ?"));
        query.addBindValue(id);
        if (!Run(query))
            return Fail(kUnreadable, query.lastError()), std::nullopt;
        // If there is no row and the query finished cleanly, the id is simply unknown. If Finished
        // reports a failure, the error it set stands.
        if (!query.next()) {
            if (Finished(query, kUnreadable))
                Fail(QStringLiteral("no campaign %1 in the archive").arg(id));
            return std::nullopt;
        }
        campaign.id = query.value(0).toString();
        // Times are read as ISO text with milliseconds. Text that does not parse gives an invalid
        // QDateTime, not a failure.
        campaign.created = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        campaign.origin = query.value(2).toString();
        campaign.conflicts = query.value(3).toInt();
    }
    const auto revisions = RevisionsOf({id}, true);
    if (!revisions)
        return std::nullopt;
    // campaign.conflicts keeps the stored summary count and is not recounted from these states.
    for (const auto& [field, state] : FieldStates(*revisions))
        campaign.fields[field] = state.Shown().value;
    QSqlQuery tests(Db());
    tests.setForwardOnly(true);
    // Ordering by placed_at and then test_id gives the oldest-first order that TestsOf relies on.
    // Tests placed at the same time fall back to id order.
    tests.prepare(QStringLiteral("SELECT step, test_id, placed_at, origin FROM campaign_tests "
                                 "WHERE campaign_id = ? ORDER BY placed_at, test_id"));
    tests.addBindValue(id);
    if (!Run(tests))
        return Fail(kUnreadable, tests.lastError()), std::nullopt;
    while (tests.next())
        campaign.tests.append({tests.value(0).toInt(), tests.value(1).toString(),
                               QDateTime::fromString(tests.value(2).toString(), Qt::ISODateWithMs),
                               tests.value(3).toString()});
    if (!Finished(tests, kUnreadable))
        return std::nullopt;
    return campaign;
}

// Builds the WHERE clause from whichever filter parts are set, joined with AND. An empty filter
// lists every campaign, newest first, with the id breaking ties. All values come from the summary
// columns that RefreshCampaigns maintains.
std::optional<QList<ListedCampaign>> Archive::Campaigns(const CampaignFilter& filter) {
    const Watched watched(*this);
    Clear();
    QStringList where;
    QVariantList values;
    if (!filter.device.isEmpty()) {
        where << QStringLiteral("device_f LIKE ? ESCAPE '!'");
        values << Containing(filter.device);
    }
    if (!filter.place.isEmpty()) {
        where << QStringLiteral("place_f LIKE ? ESCAPE '!'");
        values << Containing(filter.place);
    }
    if (!filter.ids.isEmpty()) {
        where << QStringLiteral("id IN (%1)").arg(Placeholders(filter.ids.size()));
        for (const QString& id : filter.ids)
            values << id;
    }
    QSqlQuery query(Db());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT id, created, device, place, report, user_name, taps, "
                       "run_order, state, failing, tested, tests, conflicts "
                       "FROM campaigns %1 ORDER BY created DESC, id")
            .arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(u" AND ")));
    for (const QVariant& v : values)
        query.addBindValue(Bound(v));
    if (!Run(query))
        return Fail(kUnreadable, query.lastError()), std::nullopt;
    QList<ListedCampaign> list;
    while (query.next()) {
        ListedCampaign c;
        c.id = query.value(0).toString();
        c.created = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        c.device = query.value(2).toString();
        c.place = query.value(3).toString();
        c.report = query.value(4).toString();
        c.user = query.value(5).toString();
        c.taps = query.value(6).toString();
        c.order = query.value(7).toString();
        c.state = query.value(8).toString();
        // Turns "3 12" into [3, 12]. An empty column gives an empty list because of
        // SkipEmptyParts.
        for (const QString& step : query.value(9).toString().split(u' ', Qt::SkipEmptyParts))
            c.failing << step.toInt();
        c.tested = query.value(10).toInt();
        c.tests = query.value(11).toInt();
        c.conflicts = query.value(12).toInt();
        list.append(std::move(c));
    }
    if (!Finished(query, kUnreadable))
        return std::nullopt;
    return list;
}

// Returns up to `limit` campaign ids that begin with the given text, in id order. The text is
// lowercased first. When Hex yields an empty string, the result is empty and no error is set.
QStringList Archive::ResolveCampaign(const QString& prefix, int limit) {
    const Watched watched(*this);
    Clear();
    const QString hex = Hex(prefix.toLower());
    if (hex.isEmpty())
        return {};
    QSqlQuery query(Db());
    query.prepare(
        QStringLiteral("SELECT id FROM campaigns WHERE id >= ? AND id < ? ORDER BY id LIMIT %1")
            .arg(limit));
    query.addBindValue(hex);
    // 'g' sorts above every lowercase hex digit, so the range [hex, hex+"g") covers exactly the
    // hex ids that begin with hex. For example, "ab" takes "ab00…" through "abff…" but not "ac…".
    query.addBindValue(hex + u'g');
    QStringList ids;
    if (!Run(query))
        return Fail(kUnreadable, query.lastError()), QStringList();
    while (query.next())
        ids << query.value(0).toString();
    if (!Finished(query, kUnreadable))
        return {};
    return ids;
}

// Uses the same filter and order as Campaigns but keeps only the ids, and fails whenever Campaigns
// fails.
std::optional<QStringList> Archive::CampaignIds(const CampaignFilter& filter) {
    const auto list = Campaigns(filter);
    if (!list)
        return std::nullopt;
    QStringList ids;
    for (const ListedCampaign& c : *list)
        ids << c.id;
    return ids;
}

// Collects, in batches of kBatch ids, what MergeCampaigns takes in: campaign rows, placed tests
// and revisions. An id with no campaign row contributes nothing from the first two queries.
std::optional<CampaignRows> Archive::CampaignRowsOf(const QStringList& ids) {
    const Watched watched(*this);
    Clear();
    CampaignRows rows;
    for (qsizetype start = 0; start < ids.size(); start += kBatch) {
        const QStringList some = ids.mid(start, kBatch);
        // The first pass reads campaign rows and the second reads placed tests, so the same
        // placeholders serve both queries.
        for (const bool placed : {false, true}) {
            QSqlQuery query(Db());
            query.setForwardOnly(true);
            query.prepare(
                (placed ? QStringLiteral("SELECT campaign_id, step, test_id, placed_at, origin "
                                         "FROM campaign_tests WHERE campaign_id IN (%1)")
                        : QStringLiteral("SELECT id, created, origin FROM campaigns "
                                         "WHERE id IN (%1)"))
                    .arg(Placeholders(some.size())));
            for (const QString& id : some)
                query.addBindValue(id);
            if (!Run(query))
                return Fail(kUnreadable, query.lastError()), std::nullopt;
            while (query.next())
                if (placed)
                    rows.tests.append(
                        {query.value(0).toString(),
                         {query.value(1).toInt(), query.value(2).toString(),
                          QDateTime::fromString(query.value(3).toString(), Qt::ISODateWithMs),
                          query.value(4).toString()}});
                else
                    rows.campaigns.append({query.value(0).toString(), query.value(1).toString(),
                                           query.value(2).toString()});
            if (!Finished(query, kUnreadable))
                return std::nullopt;
        }
        const auto revisions = RevisionsOf(some, true);
        if (!revisions)
            return std::nullopt;
        rows.revisions += *revisions;
    }
    return rows;
}

// Imports rows in one transaction. Campaigns and placed tests are inserted only when absent,
// revisions are checked and then inserted, and each touched campaign is refreshed once. Any
// damaged row rolls back the whole merge. merged.added counts new campaign rows only, and
// merged.conflicts counts campaigns that newly have a conflict.
std::optional<Archive::Merged> Archive::MergeCampaigns(const CampaignRows& rows) {
    const Watched watched(*this);
    Clear();
    if (!Begin())
        return std::nullopt;
    Merged merged;
    QStringList touched;
    // Returns the number of rows affected, which is 0 when the row already existed, or -1 after
    // setting the error.
    const auto insert = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery query(Db());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(Bound(v));
        if (!Run(query))
            return Fail(kUnwritable, query.lastError()), -1;
        return query.numRowsAffected();
    };
    for (const CampaignRows::Row& c : rows.campaigns) {
        // A campaign id that Hex rejects stops the merge before any row is written for it.
        if (Hex(c.id).isEmpty())
            return Rollback(), Fail(QStringLiteral("a campaign arrived damaged")), std::nullopt;
        const int n = insert(QStringLiteral("INSERT INTO campaigns (id, created, origin) "
                                            "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                             {c.id, c.created, c.origin});
        if (n < 0)
            return Rollback(), std::nullopt;
        // n is 1 for a new campaign and 0 for one that was already present.
        merged.added += n;
        touched << c.id;
    }
    for (const CampaignRows::Placed& p : rows.tests) {
        if (insert(QStringLiteral("INSERT INTO campaign_tests (campaign_id, step, test_id, "
                                  "placed_at, origin) VALUES (?, ?, ?, ?, ?) "
                                  "ON CONFLICT DO NOTHING"),
                   {p.campaign, p.test.step, p.test.test, StoredTime(p.test.placed),
                    p.test.origin}) < 0)
            return Rollback(), std::nullopt;
        // The campaign is queued for refresh so its tap and test counts include the new
        // placements.
        touched << p.campaign;
    }
    for (const Revision& r : rows.revisions) {
        // Each revision must name a campaign field and carry the id that RevisionId computes from
        // its content. A changed value, field or parent list is refused before any revision is
        // inserted.
        if (!IsCampaignField(r.field) || RevisionId(r.testId, r.field, r.value, r.parents) != r.id)
            return Rollback(),
                   Fail(QStringLiteral("a revision of campaign %1 arrived damaged").arg(r.testId)),
                   std::nullopt;
        touched << r.testId;
    }
    if (!InsertRevisions(rows.revisions, true))
        return Rollback(), std::nullopt;
    // A campaign touched by many rows is refreshed only once.
    touched.removeDuplicates();
    if (!RefreshCampaigns(touched, &merged.conflicts) || !Commit())
        return Rollback(), std::nullopt;
    return merged;
}
