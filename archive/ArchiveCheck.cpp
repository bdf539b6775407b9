// What is wrong with an archive, and its tests written out as files.
#include "Archive.h"

#include "ArchiveSchema.h"
#include "ArchiveSql.h"
#include "FileTarget.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace archive_sql;

// Returns every problem it finds, or an empty list. On SQLite it first runs integrity_check. For
// each test it then decodes the stored bytes and compares them with the listed columns, counts
// sightings and revisions rows with no test, and recomputes each revision id. A failure of the
// main queries adds its message and ends the check early.
QStringList Archive::Check() {
    const Watched watched(*this);
    Clear();
    QStringList problems;
    // Uses the database's own error text when there is one, and Qt's text otherwise.
    const auto failed = [&](const QSqlQuery& q) {
        return QStringLiteral("the archive cannot be read: ") +
               (q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                       : q.lastError().databaseText());
    };
    QSqlQuery query(Db());
    query.setForwardOnly(true);
    if (!postgres_) {
        if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
            return {failed(query)};
        // integrity_check returns a single "ok" row when the file is sound, and otherwise one row
        // per problem.
        while (query.next())
            if (const QString line = query.value(0).toString(); line != u"ok")
                problems << line;
        if (query.lastError().isValid())
            return problems << failed(query);
    }
    // Every column that the bytes hold is compared with the bytes.
    if (!query.exec(QStringLiteral("SELECT t.id, b.body, t.test_time, t.user_name, t.place, "
                                   "t.step, t.switch_type, t.test_mode, t.sample_length, "
                                   "t.charge_time, t.series_type, t.sample_burst, t.sample_point "
                                   "FROM tests t LEFT JOIN bodies b ON b.id = t.id")))
        return problems << failed(query);
    auto record = std::make_unique<TestRecord>();
    while (query.next()) {
        const QString id = query.value(0).toString();
        // Through the LEFT JOIN, a test with no bodies row arrives with a null body.
        if (query.value(1).isNull()) {
            problems << QStringLiteral("test %1 has no stored bytes").arg(id);
            continue;
        }
        const QByteArray bytes = UnpackTest(query.value(1).toByteArray());
        if (bytes.isEmpty()) {
            problems << QStringLiteral("the stored bytes of test %1 cannot be unpacked").arg(id);
            continue;
        }
        // If the id computed from the unpacked bytes differs from the row's id, the bytes belong
        // to another test.
        if (TestId(bytes) != id) {
            problems << QStringLiteral("the stored bytes of test %1 are not its own").arg(id);
            continue;
        }
        DecodeTestFile(bytes, *record);
        const TestParams& p = record->params;
        // The order must match the selected columns from t.test_time onward, because value(2 + i)
        // is compared with expected[i]. The comparison is on text, so a step stored as 5 and
        // decoded as 5 agree. Only one mismatch per test is reported.
        const QVariantList expected = {Storable(record->strTestTime.Text()),
                                       Storable(record->strTestUser.Text()),
                                       Storable(record->strTestAdd.Text()),
                                       p.iTestStep,
                                       p.iSwitchType,
                                       p.iTestMode,
                                       p.iSampleLength,
                                       p.iChargeTime,
                                       p.iSeriesType,
                                       p.iSampleBurst,
                                       p.iSamplePoint};
        for (int i = 0; i < expected.size(); ++i)
            if (query.value(2 + i).toString() != expected[i].toString()) {
                problems << QStringLiteral("the list of test %1 does not say what its bytes hold")
                                .arg(id);
                break;
            }
    }
    if (query.lastError().isValid())
        return problems << failed(query);
    // Counts the rows whose test_id appears in no tests row. A failed count adds its error, and
    // the check goes on.
    const auto orphans = [&](const char* table) {
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE test_id NOT IN (SELECT id "
                                   "FROM tests)")
                        .arg(QLatin1String(table))) ||
            !q.next())
            problems << failed(q);
        else if (q.value(0).toInt() > 0)
            problems << QStringLiteral("%1 rows of %2 belong to no test")
                            .arg(q.value(0).toInt())
                            .arg(QLatin1String(table));
    };
    orphans("sightings");
    orphans("revisions");
    QSqlQuery revisions(Db());
    revisions.setForwardOnly(true);
    if (!revisions.exec(
            QStringLiteral("SELECT rev_id, test_id, field, value, parents FROM revisions")))
        return problems << failed(revisions);
    while (revisions.next()) {
        const QString id = revisions.value(0).toString(), test = revisions.value(1).toString(),
                      field = revisions.value(2).toString(), value = revisions.value(3).toString();
        const QStringList parents = revisions.value(4).toString().split(u' ', Qt::SkipEmptyParts);
        // A field that is not a revision field, or a markers.* value that does not parse as a
        // phase, is reported as unreadable. Otherwise the revision id is recomputed from its
        // content and compared.
        if (!IsRevisionField(field) || (field.startsWith(u"markers.") && !PhaseFromText(value)))
            problems << QStringLiteral("markers of test %1 cannot be read: %2").arg(test, value);
        else if (RevisionId(test, field, value, parents) != id)
            problems << QStringLiteral("revision %1 of test %2 is not what it was").arg(id, test);
    }
    if (revisions.lastError().isValid())
        problems << failed(revisions);
    return problems;
}

// A quick check that reports at most one problem. On PostgreSQL it returns true without querying.
// On SQLite it fails with the first line of quick_check, cut to 200 characters.
bool Archive::Sound() {
    const Watched watched(*this);
    Clear();
    if (postgres_)
        return true;
    QSqlQuery query(Db());
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")) || !query.next())
        return Fail(QStringLiteral("the archive cannot be read"), query.lastError());
    if (const QString line = query.value(0).toString(); line != u"ok")
        return Fail(QStringLiteral("the archive is damaged (%1): run oltc-cli archive check")
                        .arg(line.left(200)));
    return true;
}

// Writes each listed test's bytes into folder as a .cty file named after the test time. It returns
// the paths written and appends "stem: reason" to failures for each test that was not written. If
// listing fails, the error is recorded, but the tests it did return are still written.
QStringList WriteTestsTo(Archive& archive, const QStringList& ids, const QString& folder,
                         QStringList* failures) {
    QStringList written;
    ArchiveFilter these;
    these.ids = ids;
    const QList<ArchivedTest> tests = archive.List(these);
    if (archive.LastFailure() != Archive::Failure::None && failures)
        *failures << archive.Error();
    for (const ArchivedTest& t : tests) {
        QString stem = t.time;
        // Replaces ':', '/', '\' and control characters with '-', so "12:30:05" becomes
        // "12-30-05".
        for (QChar& c : stem)
            if (c == u':' || c == u'/' || c == u'\\' || c.unicode() < 0x20)
                c = u'-';
        // A blank stem, or one starting with '.', is replaced by the first 12 characters of the
        // test id.
        if (stem.trimmed().isEmpty() || stem.startsWith(u'.'))
            stem = t.id.left(12);
        QString why;
        const auto bytes = archive.Bytes(t.id);
        ClaimedName name;
        if (!bytes)
            why = archive.Error();
        else if (name.Claim(folder, stem, QStringLiteral("cty"), &why) &&
                 WriteWholeFile(name.Path(), *bytes, &why)) {
            // Keep is called only after the whole file has been written. On every other path the
            // claimed name is left without it.
            name.Keep();
            written << name.Path();
            continue;
        }
        if (failures)
            *failures << QStringLiteral("%1: %2").arg(stem, why);
    }
    return written;
}
