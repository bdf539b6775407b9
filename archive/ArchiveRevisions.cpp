// The revisions of markers and annotations: only ever added, one field each,
// each naming the revisions it was made on top of.
#include "Archive.h"

#include "ArchiveSql.h"
#include "RevisionGraph.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>

using namespace archive_sql;

namespace {

const QString kUnreadable = QStringLiteral("the archive cannot be read");

} // namespace

std::optional<QList<Revision>> Archive::RevisionsOf(const QStringList& ids, bool campaigns) {
    // A campaign's revisions are a test's, in a table of their own.
    const QLatin1String table(campaigns ? "campaign_revisions" : "revisions");
    const QLatin1String subject(campaigns ? "campaign_id" : "test_id");
    QList<Revision> revisions;
    for (qsizetype start = 0; start < ids.size(); start += kBatch) {
        const QStringList some = ids.mid(start, kBatch);
        QSqlQuery query(Db());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT rev_id, %1, field, value, how, parents, set_at, "
                                     "origin FROM %2 WHERE %1 IN (%3)")
                          .arg(subject, table, Placeholders(some.size())));
        for (const QString& id : some)
            query.addBindValue(id);
        if (!Run(query))
            return Fail(kUnreadable, query.lastError()), std::nullopt;
        while (query.next()) {
            Revision r;
            r.id = query.value(0).toString();
            r.testId = query.value(1).toString();
            r.field = query.value(2).toString();
            r.value = query.value(3).toString();
            r.how = query.value(4).toString();
            r.parents = query.value(5).toString().split(u' ', Qt::SkipEmptyParts);
            r.setAt = QDateTime::fromString(query.value(6).toString(), Qt::ISODateWithMs);
            r.origin = query.value(7).toString();
            revisions.append(std::move(r));
        }
        if (!Finished(query, kUnreadable))
            return std::nullopt;
    }
    return revisions;
}

bool Archive::InsertRevisions(const QList<Revision>& revisions, bool campaigns) {
    QSqlQuery insert(Db());
    insert.prepare(QStringLiteral("INSERT INTO %1 (rev_id, %2, field, value, how, "
                                  "parents, set_at, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                                  "ON CONFLICT DO NOTHING")
                       .arg(QLatin1String(campaigns ? "campaign_revisions" : "revisions"),
                            QLatin1String(campaigns ? "campaign_id" : "test_id")));
    for (const Revision& r : revisions) {
        for (const QVariant& v :
             {QVariant(r.id), QVariant(r.testId), QVariant(r.field), QVariant(r.value),
              QVariant(r.how), QVariant(r.parents.join(u' ')), QVariant(StoredTime(r.setAt)),
              QVariant(r.origin)})
            insert.addBindValue(Bound(v));
        if (!Run(insert))
            return Fail(QStringLiteral("the archive cannot be written"), insert.lastError());
    }
    return true;
}

bool Archive::Refresh(const QStringList& ids, int* newConflicts) {
    for (qsizetype start = 0; start < ids.size(); start += kBatch) {
        const QStringList some = ids.mid(start, kBatch);
        const auto revisions = RevisionsOf(some);
        if (!revisions)
            return false;
        std::map<QString, QList<Revision>> byTest;
        for (const Revision& r : *revisions)
            byTest[r.testId].append(r);
        QSqlQuery rows(Db());
        rows.setForwardOnly(true);
        rows.prepare(QStringLiteral("SELECT id, place, user_name, conflicts FROM tests "
                                    "WHERE id IN (%1)")
                         .arg(Placeholders(some.size())));
        for (const QString& id : some)
            rows.addBindValue(id);
        if (!Run(rows))
            return Fail(kUnreadable, rows.lastError());
        struct Row {
            QString id, place, user;
            int conflicts;
        };
        QList<Row> found;
        while (rows.next())
            found.append({rows.value(0).toString(), rows.value(1).toString(),
                          rows.value(2).toString(), rows.value(3).toInt()});
        if (!Finished(rows, kUnreadable))
            return false;
        QSqlQuery update(Db());
        update.prepare(QStringLiteral(
            "UPDATE tests SET marks = ?, device = ?, report = ?, remark = ?, baseline = ?, "
            "conflicts = ?, place_f = ?, user_f = ?, device_f = ? WHERE id = ?"));
        for (const Row& row : found) {
            const ShownFields shown = Shown(byTest[row.id]);
            if (newConflicts && shown.conflicts > 0 && row.conflicts == 0)
                ++*newConflicts;
            for (const QVariant& v :
                 {shown.marks.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                        : QVariant(shown.marks),
                  Bound(shown.device), Bound(shown.report), Bound(shown.remark),
                  QVariant(shown.baseline ? 1 : 0), QVariant(shown.conflicts),
                  Bound(row.place.toCaseFolded()), Bound(row.user.toCaseFolded()),
                  Bound(shown.device.toCaseFolded()), QVariant(row.id)})
                update.addBindValue(v);
            if (!Run(update))
                return Fail(QStringLiteral("the archive cannot be written"), update.lastError());
        }
    }
    return true;
}

bool Archive::AddRevisions(const QString& id, QList<Revision> revisions) {
    const Watched watched(*this);
    if (Resolve(id, 1) != QStringList{id})
        return error_.isEmpty() ? Fail(QStringLiteral("no test %1 in the archive").arg(id)) : false;
    if (revisions.isEmpty())
        return true;
    // Made on top of what this archive holds now: the heads of each field.
    if (!Begin())
        return false;
    const auto known = RevisionsOf({id});
    if (!known)
        return Rollback(), false;
    const auto states = FieldStates(*known);
    for (Revision& r : revisions) {
        r.testId = id;
        r.origin = origin_;
        if (const auto it = states.find(r.field); it != states.end())
            for (const Revision& head : it->second.heads)
                r.parents << head.id;
        r.id = RevisionId(id, r.field, r.value, r.parents);
    }
    if (!InsertRevisions(revisions) || !Refresh({id}) || !Commit())
        return Rollback(), false;
    return true;
}

bool Archive::AddMarkers(const QString& id, const TransitionMarkers& markers, const QString& how,
                         const QDateTime& when, std::array<bool, 3> phases) {
    const Watched watched(*this);
    Clear();
    const auto latest = LatestMarkers(id);
    if (failure_ != Failure::None)
        return false;
    QList<Revision> revisions;
    for (int p = 0; p < 3; ++p) {
        if (!phases[p] ||
            (latest && latest->kept[p] && latest->markers.phase[p] == markers.phase[p]))
            continue;
        Revision r;
        r.field = QLatin1String(kMarkerFields[p]);
        r.value = PhaseText(markers.phase[p]);
        r.how = how;
        r.setAt = when;
        revisions << r;
    }
    return AddRevisions(id, revisions);
}

std::optional<MarkerRevision> Archive::LatestMarkers(const QString& id) {
    const Watched watched(*this);
    Clear();
    const auto revisions = RevisionsOf({id});
    if (!revisions)
        return std::nullopt;
    const auto states = FieldStates(*revisions);
    MarkerRevision latest;
    bool any = false;
    for (int p = 0; p < 3; ++p) {
        const auto it = states.find(QLatin1String(kMarkerFields[p]));
        if (it == states.end())
            continue;
        const Revision& shown = it->second.Shown();
        const auto t = PhaseFromText(shown.value);
        if (!t)
            continue;
        latest.markers.phase[p] = *t;
        latest.kept[p] = true;
        if (!any || shown.setAt > latest.setAt) {
            latest.setAt = shown.setAt;
            latest.how = shown.how;
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    return latest;
}

std::optional<Annotation> Archive::LatestAnnotation(const QString& id) {
    const Watched watched(*this);
    Clear();
    const auto revisions = RevisionsOf({id});
    if (!revisions)
        return std::nullopt;
    const auto states = FieldStates(*revisions);
    Annotation note;
    bool any = false;
    for (const auto& [field, text] : {std::pair{kDeviceField, &note.device},
                                      {kReportField, &note.report},
                                      {kRemarkField, &note.remark}}) {
        const auto it = states.find(QLatin1String(field));
        if (it == states.end())
            continue;
        const Revision& shown = it->second.Shown();
        *text = shown.value;
        if (!any || shown.setAt > note.setAt)
            note.setAt = shown.setAt;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return note;
}

bool Archive::Annotate(const QString& id, const AnnotationChange& change, const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    QList<Revision> revisions;
    const auto note = LatestAnnotation(id);
    if (failure_ != Failure::None)
        return false;
    for (const auto& [field, value, bound, now] :
         {std::tuple{kDeviceField, &change.device, kMaxDeviceText, note ? note->device : QString()},
          {kReportField, &change.report, kMaxReportText, note ? note->report : QString()},
          {kRemarkField, &change.remark, kMaxRemarkText, note ? note->remark : QString()}}) {
        if (!*value)
            continue;
        if ((*value)->size() > bound)
            return Fail(QStringLiteral("the %1 is longer than %2 characters")
                            .arg(QLatin1String(field))
                            .arg(bound));
        const QString text = Storable(**value);
        if (text == now)
            continue;
        Revision r;
        r.field = QLatin1String(field);
        r.value = text;
        r.setAt = when;
        revisions << r;
    }
    return AddRevisions(id, revisions);
}

bool Archive::SetBaseline(const QString& id, bool chosen, const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    const auto revisions = RevisionsOf({id});
    if (!revisions)
        return false;
    const auto states = FieldStates(*revisions);
    const auto it = states.find(QLatin1String(kBaselineField));
    const bool now = it != states.end() && it->second.Shown().value == u"1";
    if (now == chosen && (it == states.end() || !it->second.conflict))
        return Resolve(id, 1) == QStringList{id} ||
               (error_.isEmpty() ? Fail(QStringLiteral("no test %1 in the archive").arg(id))
                                 : false);
    Revision r;
    r.field = QLatin1String(kBaselineField);
    r.value = chosen ? QStringLiteral("1") : QStringLiteral("0");
    r.setAt = when;
    return AddRevisions(id, {r});
}

std::optional<QList<Revision>> Archive::History(const QString& id) {
    const Watched watched(*this);
    Clear();
    auto revisions = RevisionsOf({id});
    if (!revisions)
        return std::nullopt;
    const auto states = FieldStates(*revisions);
    for (Revision& r : *revisions) {
        const auto& heads = states.at(r.field).heads;
        r.head = std::any_of(heads.begin(), heads.end(),
                             [&](const Revision& h) { return h.id == r.id; });
    }
    std::sort(revisions->begin(), revisions->end(), [](const Revision& a, const Revision& b) {
        return std::tie(a.setAt, a.field, a.id) < std::tie(b.setAt, b.field, b.id);
    });
    return revisions;
}

std::optional<QList<Conflict>> Archive::Conflicts(const QString& id) {
    const Watched watched(*this);
    Clear();
    const auto revisions = RevisionsOf({id});
    if (!revisions)
        return std::nullopt;
    QList<Conflict> conflicts;
    for (const auto& [field, state] : FieldStates(*revisions))
        if (state.conflict)
            conflicts.append({field, state.heads});
    return conflicts;
}

bool Archive::Settle(const QString& id, const QString& field, const QString& revision,
                     const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    const auto revisions = RevisionsOf({id});
    if (!revisions)
        return false;
    const auto states = FieldStates(*revisions);
    const auto it = states.find(field);
    if (it == states.end() || !it->second.conflict)
        return Fail(QStringLiteral("test %1 has no conflict in %2").arg(id, field));
    for (const Revision& head : it->second.heads)
        if (head.id == revision || (revision.size() >= 4 && head.id.startsWith(revision))) {
            Revision r;
            r.field = field;
            r.value = head.value;
            r.how = head.how;
            r.setAt = when;
            return AddRevisions(id, {r});
        }
    return Fail(
        QStringLiteral("%1 is not one of the values in conflict in %2").arg(revision, field));
}
