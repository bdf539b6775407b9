// What a sync copies: the rows of some tests, and merging them in.
#include "Archive.h"

#include "ArchiveSql.h"
#include "RevisionGraph.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace archive_sql;

std::optional<QStringList> Archive::Ids(const ArchiveFilter& filter) {
    ArchiveFilter byId = filter;
    byId.sort = ArchiveFilter::Sort::Id;
    byId.descending = false;
    const QList<ArchivedTest> tests = List(byId);
    if (failure_ != Failure::None)
        return std::nullopt;
    QStringList ids;
    for (const ArchivedTest& t : tests)
        ids << t.id;
    return ids;
}

std::optional<ArchiveRows> Archive::Rows(const QStringList& ids, bool withTests) {
    const Watched watched(*this);
    Clear();
    ArchiveRows rows;
    if (ids.isEmpty())
        return rows;
    const QString unreadable = QStringLiteral("the archive cannot be read");
    const QString in = Placeholders(ids.size());
    const auto run = [&](const QString& sql, auto each) {
        QSqlQuery query(Db());
        query.setForwardOnly(true);
        query.prepare(sql.arg(in));
        for (const QString& id : ids)
            query.addBindValue(id);
        if (!Run(query))
            return Fail(unreadable, query.lastError());
        while (query.next())
            each(query);
        return Finished(query, unreadable);
    };
    const bool ok =
        (!withTests ||
         run(QStringLiteral("SELECT t.id, b.body, t.source, t.added, t.file FROM tests t "
                            "JOIN bodies b ON b.id = t.id WHERE t.id IN (%1)"),
             [&](QSqlQuery& q) {
                 rows.tests.append({q.value(0).toString(), q.value(1).toByteArray(),
                                    q.value(2).toString(), q.value(3).toString(),
                                    q.value(4).toString()});
             })) &&
        run(QStringLiteral("SELECT test_id, seen, source, file FROM sightings "
                           "WHERE test_id IN (%1)"),
            [&](QSqlQuery& q) {
                rows.sightings.append({q.value(0).toString(), q.value(1).toString(),
                                       q.value(2).toString(), q.value(3).toString()});
            });
    if (!ok)
        return std::nullopt;
    auto revisions = RevisionsOf(ids);
    if (!revisions)
        return std::nullopt;
    rows.revisions = std::move(*revisions);
    return rows;
}

std::optional<Archive::Merged> Archive::Merge(const ArchiveRows& rows) {
    const Watched watched(*this);
    Clear();
    if (!Begin())
        return std::nullopt;
    Merged merged;
    QStringList touched;
    const auto insert = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery query(Db());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(Bound(v));
        if (!Run(query))
            return Fail(QStringLiteral("the archive cannot be written"), query.lastError()), -1;
        return query.numRowsAffected();
    };
    const QString tests =
        QStringLiteral("INSERT INTO tests (%1, place_f, user_f) VALUES (%2) ON CONFLICT DO NOTHING")
            .arg(kTestColumns, Placeholders(17));
    for (const ArchiveRows::Test& t : rows.tests) {
        // Bytes that do not give their id back are never taken in; what
        // they hold is taken from them, never from the other's row.
        const QByteArray bytes = UnpackTest(t.packed);
        if (bytes.isEmpty() || TestId(bytes) != t.id)
            return Rollback(), Fail(QStringLiteral("test %1 arrived damaged").arg(t.id)),
                   std::nullopt;
        auto record = std::make_unique<TestRecord>();
        DecodeTestFile(bytes, *record);
        const TestParams& p = record->params;
        const QString place = record->strTestAdd.Text(), user = record->strTestUser.Text();
        const int n = insert(tests, {t.id, record->strTestTime.Text(), user, place, p.iTestStep,
                                     p.iSwitchType, p.iTestMode, p.iSampleLength, p.iChargeTime,
                                     p.iSeriesType, p.iSampleBurst, p.iSamplePoint, t.source,
                                     t.added, t.file, place.toCaseFolded(), user.toCaseFolded()});
        if (n < 0 || (n == 1 && insert(QStringLiteral("INSERT INTO bodies (id, body) VALUES (?, ?) "
                                                      "ON CONFLICT DO NOTHING"),
                                       {t.id, t.packed}) < 0))
            return Rollback(), std::nullopt;
        merged.added += n;
    }
    for (const ArchiveRows::Sighting& s : rows.sightings)
        if (insert(QStringLiteral("INSERT INTO sightings (test_id, seen, source, file) "
                                  "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                   {s.id, s.seen, s.source, s.file}) < 0)
            return Rollback(), std::nullopt;
    for (const Revision& r : rows.revisions) {
        // A revision is known by what it sets: one that does not hash to its
        // id, or sets what cannot be, was changed on the way.
        const bool readable =
            IsRevisionField(r.field) &&
            (!r.field.startsWith(u"markers.") || PhaseFromText(r.value)) &&
            (r.field != QLatin1String(kBaselineField) || r.value == u"0" || r.value == u"1");
        if (!readable || RevisionId(r.testId, r.field, r.value, r.parents) != r.id)
            return Rollback(),
                   Fail(QStringLiteral("a revision of test %1 arrived damaged").arg(r.testId)),
                   std::nullopt;
        touched << r.testId;
    }
    if (!InsertRevisions(rows.revisions))
        return Rollback(), std::nullopt;
    touched.removeDuplicates();
    if (!Refresh(touched, &merged.conflicts) || !Commit())
        return Rollback(), std::nullopt;
    return merged;
}
