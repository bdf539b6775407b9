// Creating an archive and bringing an older one up to date.
#include "Archive.h"

#include "ArchiveSchema.h"
#include "ArchiveSql.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

using namespace archive_sql;

bool Archive::CreateOrMigrate() {
    const Watched watched(*this);
    QSqlDatabase db = Db();
    const QString unreadable = QStringLiteral("not an archive, or damaged");
    // Asked of the catalogue first: a failed statement would end a
    // PostgreSQL transaction. -1: not an archive; 0: empty; else the schema.
    const auto version = [&]() -> std::optional<int> {
        QSqlQuery query(db);
        const QString sql =
            postgres_ ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
        if (!query.exec(sql))
            return Fail(unreadable, query.lastError()), std::nullopt;
        bool any = false, meta = false;
        while (query.next()) {
            any = true;
            meta = meta || query.value(0).toString() == u"meta";
        }
        if (!Finished(query, unreadable))
            return std::nullopt;
        if (!meta)
            return any ? -1 : 0;
        if (!query.exec(QStringLiteral("SELECT key, value FROM meta")))
            return Fail(unreadable, query.lastError()), std::nullopt;
        QString format;
        int found = -1;
        while (query.next()) {
            const QString key = query.value(0).toString();
            if (key == u"format")
                format = query.value(1).toString();
            else if (key == u"schema_version")
                found = query.value(1).toInt();
            else if (key == u"origin")
                origin_ = query.value(1).toString();
        }
        if (!Finished(query, unreadable))
            return std::nullopt;
        return format == u"oltc-archive" && found > 0 ? found : -1;
    };
    // What is there is adopted only when this call may make an archive there.
    const bool mayCreate = options_.access == Access::Create && (postgres_ || fresh_);
    std::optional<int> current = version();
    if (!current)
        return false;
    if (*current < 0)
        return Fail(QStringLiteral("holds other data: not an archive"));
    if (*current == 0 && !mayCreate)
        return Fail(postgres_ ? QStringLiteral("the database holds no archive")
                              : QStringLiteral("holds no archive"));
    if (*current == kSchemaVersion)
        return true;
    if (*current > kSchemaVersion)
        return Fail(QStringLiteral("made by a newer program (schema %1, this one knows %2)")
                        .arg(*current)
                        .arg(kSchemaVersion));
    if (readOnly_)
        return Fail(QStringLiteral("made by an older program (schema %1) and read-only here: "
                                   "open it once where it can be written")
                        .arg(*current));
    // A reader never changes what it reads, not even to bring it up to date.
    if (options_.access == Access::Read)
        return Fail(QStringLiteral("made by an older program (schema %1); reading never changes "
                                   "it: open it once in oltc to bring it up to date")
                        .arg(*current));
    // Brought up to date in one transaction; a second program doing the same
    // at the same moment waits and then finds it done.
    if (!Begin())
        return false;
    if (postgres_ && !Exec(QStringLiteral("SELECT pg_advisory_xact_lock(2026121001)")))
        return Rollback(), false;
    current = version();
    if (!current || *current < 0)
        return Rollback(), false;
    if (*current == kSchemaVersion)
        return Commit();
    const QList<QStringList> steps =
        SchemaSteps(postgres_ ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
    for (int step = *current; step < kSchemaVersion; ++step)
        for (const QString& sql : steps[step])
            if (!Exec(sql))
                return Rollback(), false;
    if (origin_.isEmpty()) {
        origin_ =
            QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
        QSqlQuery meta(db);
        meta.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('origin', ?)"));
        meta.addBindValue(origin_);
        if (!Run(meta))
            return Fail(QStringLiteral("the archive cannot be written"), meta.lastError()),
                   Rollback(), false;
    }
    if (*current > 0 && *current < 4 && !ConvertRevisions())
        return Rollback(), false;
    return Commit();
}

// The revisions of schema 3 and before carried every field at once and were
// ordered by their clocks: each becomes a chain of one revision per field
// that changed, in the order they had. The same rows give the same
// revisions in every archive, so two archives brought up to date apart
// still sync without a conflict.
bool Archive::ConvertRevisions() {
    QSqlDatabase db = Db();
    const QString unreadable = QStringLiteral("the archive cannot be read");
    QList<Revision> made;
    std::map<std::pair<QString, QString>, Revision> last; // (test, field)
    const auto change = [&](const QString& test, const QString& field, const QString& value,
                            const QString& how, const QString& at, const QString& unset) {
        const auto key = std::pair{test, field};
        const auto it = last.find(key);
        if (it == last.end() ? value == unset : it->second.value == value)
            return;
        Revision r;
        r.testId = test;
        r.field = field;
        r.value = value;
        r.how = how;
        if (it != last.end())
            r.parents = QStringList{it->second.id};
        r.setAt = QDateTime::fromString(at, Qt::ISODateWithMs);
        r.id = RevisionId(test, field, value, r.parents);
        made << r;
        last[key] = r;
    };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT test_id, set_at, how, marks FROM markers "
                                   "ORDER BY test_id, set_at, how, marks")))
        return Fail(unreadable, query.lastError());
    while (query.next()) {
        const QStringList values = query.value(3).toString().split(u' ', Qt::SkipEmptyParts);
        if (values.size() != 12 || !MarksFromText(query.value(3).toString()))
            continue; // never readable; `check` names it
        for (int p = 0; p < 3; ++p)
            change(query.value(0).toString(), QLatin1String(kMarkerFields[p]),
                   values.mid(p * 4, 4).join(u' '), query.value(2).toString(),
                   query.value(1).toString(), QString());
    }
    if (!Finished(query, unreadable))
        return false;
    if (!query.exec(QStringLiteral("SELECT test_id, set_at, device, report, remark FROM "
                                   "annotations ORDER BY test_id, set_at, device, report, remark")))
        return Fail(unreadable, query.lastError());
    while (query.next())
        for (int f = 0; f < 3; ++f)
            change(query.value(0).toString(),
                   QLatin1String(f == 0   ? kDeviceField
                                 : f == 1 ? kReportField
                                          : kRemarkField),
                   Storable(query.value(2 + f).toString()), {}, query.value(1).toString(), {});
    if (!Finished(query, unreadable))
        return false;
    if (!query.exec(QStringLiteral("SELECT test_id, set_at, chosen FROM baselines "
                                   "ORDER BY test_id, set_at, chosen")))
        return Fail(unreadable, query.lastError());
    while (query.next())
        change(query.value(0).toString(), QLatin1String(kBaselineField),
               query.value(2).toInt() ? QStringLiteral("1") : QStringLiteral("0"), {},
               query.value(1).toString(), QStringLiteral("0"));
    if (!Finished(query, unreadable))
        return false;
    ArchiveRows rows;
    rows.revisions = made;
    if (!InsertRevisions(rows.revisions))
        return false;
    QStringList all;
    if (!query.exec(QStringLiteral("SELECT id FROM tests")))
        return Fail(unreadable, query.lastError());
    while (query.next())
        all << query.value(0).toString();
    return Finished(query, unreadable) && Refresh(all);
}
