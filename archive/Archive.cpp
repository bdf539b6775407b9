/*
 * Keeps tests in an SQLite file or on a PostgreSQL server through Qt SQL. Open gives each archive
 * its own connection name, and Ready opens the connection, sets the server's time limits, creates
 * or migrates the schema and tunes a writable SQLite file. Each public call holds a Watched guard,
 * clears the last error first, and reports any failure through Fail, which fills error_ and sorts
 * failure_ into a server trouble or an unusable archive. Writes run between Begin and Commit or
 * Rollback. Add and AddMany store a test's row, its packed bytes and a sighting. The free
 * functions give markers and revision ids their stored text forms.
 */
#include "Archive.h"

#include "ArchiveSchema.h"
#include "ArchiveSql.h"
#include "RevisionGraph.h"
#include "TestBody.h"
#include "TestFile.h"

#include "StatementWatch.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <libpq-fe.h>

using namespace archive_sql;

namespace {

// Numbers the Qt connection names so that two archives open at once never share one;
// fetchAndAddRelaxed returns the old value, so the first name ends in 0.
QAtomicInt connections;

// The server connection under Qt's driver (its type is named either way).
PGconn* Connection(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char* name = handle.typeName();
    // The driver handle counts only when its type name is one of the two spellings; SQLite, or a
    // driver without a handle, gives nullptr.
    if (!name || (qstrcmp(name, "PGconn*") != 0 && qstrcmp(name, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

} // namespace

// The text stored in the source and sighting columns; a value outside the enumeration gives an
// empty string.
QString SourceName(TestSource source) {
    switch (source) {
    case TestSource::Live:
        return QStringLiteral("live");
    case TestSource::History:
        return QStringLiteral("history");
    case TestSource::Fetch:
        return QStringLiteral("fetch");
    case TestSource::File:
        return QStringLiteral("file");
    case TestSource::Import:
        return QStringLiteral("import");
    }
    return {};
}

QString StoredTime(const QDateTime& moment) {
    // Stored in UTC with milliseconds, so every stored time has one form whatever the local zone.
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// Phase by phase, four values each, separated by single spaces: the form that MarksFromText reads
// back, which takes exactly twelve values.
QString MarksText(const TransitionMarkers& markers) {
    QStringList values;
    for (const auto& phase : markers.phase)
        for (int t : phase)
            values << QString::number(t);
    return values.join(u' ');
}

std::optional<TransitionMarkers> MarksFromText(const QString& text) {
    const QStringList values = text.split(u' ', Qt::SkipEmptyParts);
    if (values.size() != 12)
        return std::nullopt;
    TransitionMarkers markers;
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        const int t = values[i].toInt(&ok);
        // Each value must be a whole number from 0 to kSampleCount inclusive; the value at i = 5
        // goes to phase[1][1].
        if (!ok || t < 0 || t > kSampleCount)
            return std::nullopt;
        // i / 4 picks the phase and i % 4 the position, so the text is read in the order MarksText
        // writes it.
        markers.phase[i / 4][i % 4] = t;
    }
    return markers;
}

// One phase's four values, under the same range rule as MarksFromText.
std::optional<std::array<int, 4>> PhaseFromText(const QString& text) {
    const QStringList values = text.split(u' ', Qt::SkipEmptyParts);
    if (values.size() != 4)
        return std::nullopt;
    std::array<int, 4> t{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        t[i] = values[i].toInt(&ok);
        if (!ok || t[i] < 0 || t[i] > kSampleCount)
            return std::nullopt;
    }
    return t;
}

QString PhaseText(const std::array<int, 4>& t) {
    return QStringLiteral("%1 %2 %3 %4").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]);
}

bool IsRevisionField(const QString& field) {
    // Only the three phases' marker fields and the device, report, remark and baseline fields
    // count.
    for (const char* name : {kMarkerFields[0], kMarkerFields[1], kMarkerFields[2], kDeviceField,
                             kReportField, kRemarkField, kBaselineField})
        if (field == QLatin1String(name))
            return true;
    return false;
}

QString RevisionId(const QString& testId, const QString& field, const QString& value,
                   QStringList parents) {
    // Sorting the parents makes the same set give the same id in any order. The 0x1f separator
    // keeps parts from running into each other, and the first 32 hex digits of the SHA-256 hash
    // form the id.
    parents.sort();
    const QString canonical =
        testId + u'\x1f' + field + u'\x1f' + value + u'\x1f' + parents.join(u' ');
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// Nothing is opened here: Ready does that, and postgres_ decides which branch it takes.
Archive::Archive(ArchiveLocation location, QString connection, Options options)
    : location_(std::move(location)), connection_(std::move(connection)), options_(options),
      postgres_(location_.kind == ArchiveLocation::Kind::Postgres) {}

Archive::~Archive() {
    {
        // The inner block ends this copy of the connection before removeDatabase, so Qt sees no
        // handle still in use when the name is removed.
        QSqlDatabase db = Db();
        if (db.isOpen())
            db.close();
    }
    // The watch on the server's socket goes before the connection is removed.
    watch_.reset();
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase Archive::Db() const {
    // false: only looks the connection up, and never opens it.
    return QSqlDatabase::database(connection_, false);
}

// Returns nullptr when Ready refuses; why and failure are then filled with its reason and kind.
std::unique_ptr<Archive> Archive::Open(const ArchiveLocation& location, QString* why,
                                       Failure* failure, const Options& options) {
    const QString name = QStringLiteral("oltc-archive-%1").arg(connections.fetchAndAddRelaxed(1));
    std::unique_ptr<Archive> archive(new Archive(location, name, options));
    if (!archive->Ready(why, failure))
        return nullptr;
    return archive;
}

bool Archive::OpenSqlite(QSqlDatabase& db, QString* why) {
    const QFileInfo file(location_.path);
    const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options_.timeoutMs);
    // A path that exists but is not a regular file, such as a folder, is refused before SQLite
    // sees it.
    if (file.exists() && !file.isFile())
        return *why = QStringLiteral("not a regular file"), false;
    // A missing file or an empty one counts as fresh.
    fresh_ = !file.exists() || file.size() == 0;
    // A missing file is made only when the caller asked for Access::Create.
    if (!file.exists() && options_.access != Access::Create)
        return *why = QStringLiteral("no such archive"), false;
    const QFileInfo folder(file.absolutePath());
    // A read-only file or folder is read as it is: nothing may be written
    // beside it, not even the write-ahead log's index.
    readOnly_ = options_.access == Access::Read && file.exists() &&
                (!file.isWritable() || !folder.isWritable());
    db.setDatabaseName(location_.path);
    db.setConnectOptions(readOnly_ ? timeout + QStringLiteral(";QSQLITE_OPEN_READONLY") : timeout);
    const auto readable = [&] {
        QSqlQuery probe(db);
        return probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && probe.next();
    };
    // In read-only mode the open alone may succeed without touching the file, so the probe must
    // read sqlite_master as well.
    if (db.open() && (!readOnly_ || readable()))
        return true;
    // A writable open that fails has no second try.
    if (!readOnly_) {
        *why = db.lastError().databaseText().isEmpty() ? db.lastError().text()
                                                       : db.lastError().databaseText();
        return false;
    }
    // A write-ahead log without its index cannot be opened read-only in a
    // folder where the index cannot be made: then nobody can be writing it.
    db.close();
    // The retry opens the file as immutable: SQLite then neither locks it nor looks for the log's
    // index.
    QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(timeout + QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (db.open() && readable())
        return true;
    *why = db.lastError().databaseText().isEmpty() ? db.lastError().text()
                                                   : db.lastError().databaseText();
    return false;
}

bool Archive::Ready(QString* why, Failure* failure) {
    // Fills whichever of why and failure the caller passed, then returns false.
    const auto refuse = [&](Failure kind, const QString& reason) {
        if (why)
            *why = reason;
        if (failure)
            *failure = kind;
        return false;
    };
    const bool sqlite = !postgres_;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return refuse(Failure::Unusable,
                      QStringLiteral("the database driver %1 is not installed").arg(driver));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection_);
    if (sqlite) {
        QString reason;
        if (!OpenSqlite(db, &reason))
            return refuse(Failure::Unusable, reason);
    } else {
        db.setHostName(location_.host);
        // A port of 0 or below leaves the driver's default port.
        if (location_.port > 0)
            db.setPort(location_.port);
        db.setUserName(location_.user);
        db.setPassword(location_.password);
        db.setDatabaseName(location_.database);
        // A server that does not answer fails within seconds, not never.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                           "keepalives_count=3;tcp_user_timeout=10000;application_name=oltc"));
        if (!db.open())
            return refuse(Failure::Server, db.lastError().databaseText().isEmpty()
                                               ? db.lastError().text()
                                               : db.lastError().databaseText());
        // The watch is made only when the driver exposes its libpq connection.
        if (PGconn* conn = Connection(db))
            watch_ = std::make_unique<StatementWatch>(PQsocket(conn));
        // The server bounds each statement and each wait for a lock itself,
        // with its reason; the watch is for a server that cannot even say so.
        const Watched watched(*this);
        // The statement limit comes from Watched::StatementLimit, and the lock wait is timeoutMs
        // itself; both are in milliseconds, as PostgreSQL reads a plain number.
        if (!Exec(QStringLiteral("SET statement_timeout = %1")
                      .arg(Watched::StatementLimit(options_.timeoutMs))) ||
            !Exec(QStringLiteral("SET lock_timeout = %1").arg(options_.timeoutMs)))
            return refuse(failure_, error_);
    }
    // Schema trouble that set no failure kind of its own is reported as Unusable.
    if (!CreateOrMigrate())
        return refuse(failure_ == Failure::None ? Failure::Unusable : failure_, error_);
    // WAL mode is asked for only on a writable SQLite file. It is retried every 20 ms until
    // timeoutMs has passed, which is about 250 tries for 5000 ms.
    if (sqlite && !readOnly_) {
        QSqlQuery wal(db);
        // Another program opening the same file may hold it a moment.
        QElapsedTimer clock;
        clock.start();
        while (!(wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && wal.next()) &&
               clock.elapsed() < options_.timeoutMs)
            QThread::msleep(20);
        // NORMAL sync is the usual pairing with WAL: commits do not wait for each sync to disk.
        wal.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A list scans every test's row: keep them in memory, not re-read.
        wal.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        // A negative cache_size is in KiB, so the cache is 64 MiB; the map is 256 MiB.
        wal.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
    }
    return true;
}

bool Archive::Fail(const QString& what, const QSqlError& error) {
    // With timeoutMs 5000 the seconds read "5"; with 2500 they read "2.5".
    const QString seconds = QString::number(options_.timeoutMs / 1000.0);
    const QString code = error.nativeErrorCode();
    QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    failure_ = Failure::Unusable;
    // The watch firing comes first: then the server gave no answer at all, and any error text is
    // only the driver's.
    if (watch_ && watch_->Fired()) {
        reason = QStringLiteral("the server did not answer within %1 s")
                     .arg(QString::number((Watched::StatementLimit(options_.timeoutMs) +
                                           Watched::Grace(options_.timeoutMs)) /
                                          1000.0));
        failure_ = Failure::Server;
    } else if (postgres_ && code == u"57014") {
        reason = QStringLiteral("the server did not finish within %1 s")
                     .arg(QString::number(Watched::StatementLimit(options_.timeoutMs) / 1000.0));
        failure_ = Failure::Server;
    } else if (postgres_ && code == u"55P03") {
        reason = QStringLiteral("waited %1 s for a lock that another session holds").arg(seconds);
        failure_ = Failure::Server;
    } else if (!postgres_ && (code.toInt() & 0xff) == 5) { // SQLITE_BUSY and its kinds
        reason = QStringLiteral("waited %1 s for another program using the archive").arg(seconds);
        failure_ = Failure::Server;
    } else if (postgres_) {
        // A server that answered gives the statement's SQLSTATE; none, a
        // connection class or a shutdown means the connection itself is gone.
        if (code.isEmpty() || code.startsWith(u"08") || code.startsWith(u"57P"))
            failure_ = Failure::Server;
    } else if ((code.toInt() & 0xff) == 11 || (code.toInt() & 0xff) == 26) { // corrupt, not a db
        reason += QStringLiteral(" (the archive is damaged: run oltc-cli archive check)");
    }
    // error_ is the caller's "what" followed by the reason, for example "the archive cannot be
    // read: " and the driver's text.
    error_ = what + QStringLiteral(": ") + reason;
    return false;
}

void Archive::Clear() {
    // Called at the start of each public operation, so error_ describes only the latest call.
    error_.clear();
    failure_ = Failure::None;
}

// A failure without a driver error, such as a missing test, is always Unusable.
bool Archive::Fail(const QString& what) {
    error_ = what;
    failure_ = Failure::Unusable;
    return false;
}

bool Archive::Finished(const QSqlQuery& query, const QString& what) {
    // next() gives false at the end of the rows and on a failed read alike.
    return !query.lastError().isValid() || Fail(what, query.lastError());
}

bool Archive::Exec(const QString& sql) {
    QSqlQuery query(Db());
    return query.exec(sql) ||
           Fail(QStringLiteral("the archive cannot be written"), query.lastError());
}

bool Archive::Begin() {
    // Refuses before any SQL is sent, so a read-only archive never starts a transaction.
    if (readOnly_)
        return Fail(QStringLiteral("the archive is read-only here"));
    // An SQLite writer takes its lock at once, so two writers queue instead
    // of failing when one would upgrade its lock.
    return Exec(postgres_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

bool Archive::Commit() {
    if (Exec(QStringLiteral("COMMIT")))
        return true;
    // A failed commit is rolled back, so the connection is not left inside an open transaction.
    Rollback();
    return false;
}

void Archive::Rollback() {
    QSqlQuery(Db()).exec(QStringLiteral("ROLLBACK"));
}

AddResult Archive::Add(QByteArrayView bytes, TestSource source, const QString& file,
                       const QDateTime& when) {
    const Watched watched(*this);
    Clear();
    // A block too short to be a test is Refused before any transaction starts; that is an answer
    // about the input, not a failure of the archive.
    if (bytes.size() < kTestFileSize)
        return {AddOutcome::Refused,
                {},
                QStringLiteral("not a test: %1 bytes, a test has %2")
                    .arg(bytes.size())
                    .arg(kTestFileSize)};
    if (!Begin())
        return {AddOutcome::Failed, {}, error_};
    AddResult result = AddOne(bytes, SourceName(source), file, StoredTime(when));
    // On a failed insert all of this test's rows are undone. A failed commit keeps the id but
    // reports Failed with the commit's reason.
    if (result.outcome == AddOutcome::Failed)
        Rollback();
    else if (!Commit())
        result = {AddOutcome::Failed, result.id, error_};
    return result;
}

AddResult Archive::Add(const TestRecord& record, TestSource source, const QString& file) {
    return Add(EncodeTestFile(record), source, file);
}

QList<AddResult> Archive::AddMany(const QList<QByteArray>& tests, TestSource source,
                                  const QStringList& files) {
    const Watched watched(*this);
    Clear();
    QList<AddResult> results;
    const QString name = SourceName(source);
    // Each batch of up to kBatch tests is one transaction, and all tests in it share one
    // timestamp.
    for (qsizetype start = 0; start < tests.size(); start += kBatch) {
        const qsizetype end = std::min(tests.size(), start + kBatch);
        if (!Begin())
            break;
        QList<AddResult> batch;
        const QString when = StoredTime(QDateTime::currentDateTimeUtc());
        for (qsizetype i = start; i < end; ++i) {
            if (tests[i].size() < kTestFileSize) {
                batch.append({AddOutcome::Refused,
                              {},
                              QStringLiteral("not a test: %1 bytes").arg(tests[i].size())});
                continue;
            }
            // files.value(i) gives an empty file name when the list of files is shorter than the
            // list of tests.
            batch.append(AddOne(tests[i], name, files.value(i), when));
            if (batch.back().outcome == AddOutcome::Failed)
                break;
        }
        // batch is never empty here, because end > start. On a failure, everything in the batch
        // that was not Refused becomes Failed, since the rollback undid it, and no later batch is
        // tried.
        if (batch.back().outcome == AddOutcome::Failed || !Commit()) {
            Rollback();
            for (AddResult& r : batch)
                if (r.outcome != AddOutcome::Refused)
                    r = {AddOutcome::Failed, r.id, error_};
            results += batch;
            break;
        }
        results += batch;
    }
    // Tests after a failure, or after a Begin that failed, still get a Failed entry, so there is
    // one result for each input, in order.
    for (qsizetype i = results.size(); i < tests.size(); ++i)
        results.append({AddOutcome::Failed, {}, error_});
    return results;
}

AddResult Archive::AddOne(QByteArrayView bytes, const QString& source, const QString& file,
                          const QString& when) {
    // The id is derived from the bytes, so the same test read twice gets the same id.
    const QString id = TestId(bytes);
    auto record = std::make_unique<TestRecord>();
    DecodeTestFile(bytes, *record);
    const TestParams& p = record->params;
    QSqlQuery insert(Db());
    // The 17 bound values below must match the columns of kTestColumns, followed by place_f and
    // user_f, in this order.
    insert.prepare(QStringLiteral("INSERT INTO tests (%1, place_f, user_f) VALUES (%2) "
                                  "ON CONFLICT DO NOTHING")
                       .arg(kTestColumns, Placeholders(17)));
    for (const QVariant& v :
         {QVariant(id), QVariant(record->strTestTime.Text()), QVariant(record->strTestUser.Text()),
          QVariant(record->strTestAdd.Text()), QVariant(p.iTestStep), QVariant(p.iSwitchType),
          QVariant(p.iTestMode), QVariant(p.iSampleLength), QVariant(p.iChargeTime),
          QVariant(p.iSeriesType), QVariant(p.iSampleBurst), QVariant(p.iSamplePoint),
          QVariant(source), QVariant(when), QVariant(file),
          QVariant(record->strTestAdd.Text().toCaseFolded()),
          QVariant(record->strTestUser.Text().toCaseFolded())})
        insert.addBindValue(Bound(v));
    if (!Run(insert))
        return Fail(QStringLiteral("the test cannot be kept"), insert.lastError()),
               AddResult{AddOutcome::Failed, id, error_};
    // ON CONFLICT DO NOTHING touches no row for an id already kept: one affected row means the
    // test is new.
    const bool added = insert.numRowsAffected() == 1;
    QSqlQuery next(Db());
    // The packed bytes are stored only once, for a new test.
    if (added) {
        next.prepare(QStringLiteral("INSERT INTO bodies (id, body) VALUES (?, ?)"));
        next.addBindValue(id);
        next.addBindValue(PackTest(bytes));
    } else {
        // Seen again: only where it is now.
        next.prepare(QStringLiteral("UPDATE tests SET file = ? WHERE id = ? AND ? <> ''"));
        next.addBindValue(Bound(file));
        next.addBindValue(id);
        next.addBindValue(Bound(file));
    }
    if (!Run(next))
        return Fail(QStringLiteral("the test cannot be kept"), next.lastError()),
               AddResult{AddOutcome::Failed, id, error_};
    QSqlQuery seen(Db());
    // Each sighting is recorded, and the same one made twice is kept once.
    seen.prepare(QStringLiteral("INSERT INTO sightings (test_id, seen, source, file) "
                                "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    for (const QString& v : {id, when, source, file})
        seen.addBindValue(Bound(v));
    if (!Run(seen))
        return Fail(QStringLiteral("the test cannot be kept"), seen.lastError()),
               AddResult{AddOutcome::Failed, id, error_};
    return {added ? AddOutcome::Added : AddOutcome::AlreadyThere, id, {}};
}

QStringList Archive::Resolve(const QString& prefix, int limit) {
    const Watched watched(*this);
    Clear();
    // A prefix that gives no hex digits finds nothing rather than every test.
    const QString hex = Hex(prefix.toLower());
    if (hex.isEmpty())
        return {};
    QSqlQuery query(Db());
    query.prepare(
        QStringLiteral("SELECT id FROM tests WHERE id >= ? AND id < ? ORDER BY id LIMIT %1")
            .arg(limit));
    query.addBindValue(hex);
    // 'g' sorts after every hex digit, so the range from "ab" to "abg" holds exactly the ids that
    // begin with "ab".
    query.addBindValue(hex + u'g'); // past every id with this prefix
    QStringList ids;
    if (!Run(query)) {
        Fail(QStringLiteral("the archive cannot be read"), query.lastError());
        return ids;
    }
    while (query.next())
        ids << query.value(0).toString();
    if (!Finished(query, QStringLiteral("the archive cannot be read")))
        return {};
    return ids;
}

std::optional<QByteArray> Archive::Bytes(const QString& id) {
    const Watched watched(*this);
    Clear();
    QSqlQuery query(Db());
    query.prepare(QStringLiteral("SELECT body FROM bodies WHERE id = ?"));
    query.addBindValue(id);
    if (!Run(query)) {
        Fail(QStringLiteral("the archive cannot be read"), query.lastError());
        return std::nullopt;
    }
    // No row is "no such test" only when the read finished cleanly; otherwise Finished has already
    // given the read error.
    if (!query.next()) {
        if (Finished(query, QStringLiteral("the archive cannot be read")))
            Fail(QStringLiteral("no test %1 in the archive").arg(id));
        return std::nullopt;
    }
    QByteArray bytes = UnpackTest(query.value(0).toByteArray());
    // The bytes are checked against their own id: an empty unpack, or a hash that differs, means
    // the stored body is damaged.
    if (bytes.isEmpty() || TestId(bytes) != id) {
        Fail(QStringLiteral("the stored bytes of test %1 are damaged").arg(id));
        return std::nullopt;
    }
    return bytes;
}

QList<ArchivedTest> Archive::List(const ArchiveFilter& filter) {
    const Watched watched(*this);
    Clear();
    // where and values grow in step, so the n-th ? is bound to the n-th value.
    QStringList where;
    QVariantList values;
    // An empty text adds no condition. The '!' escape lets a typed % or _ be matched literally,
    // provided Containing escapes them that way.
    const auto contains = [&](const char* column, const QString& text) {
        if (text.isEmpty())
            return;
        // Both sides case-folded, so every script matches the same on both
        // databases (their own case-blind matching knows only ASCII).
        where << QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(QLatin1String(column));
        values << Storable(Containing(text));
    };
    contains("place_f", filter.place);
    contains("device_f", filter.device);
    contains("user_f", filter.user);
    if (filter.conflicts)
        where << QStringLiteral("conflicts > 0");
    if (filter.from.isValid()) {
        where << QStringLiteral("test_time >= ?");
        values << filter.from.toString(Qt::ISODate);
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("test_time < ?");
        // The end day is inclusive: times are compared against the start of the following day.
        values << filter.to.addDays(1).toString(Qt::ISODate);
    }
    if (filter.step) {
        where << QStringLiteral("step = ?");
        values << *filter.step;
    }
    if (filter.up)
        where << (*filter.up ? QStringLiteral("step % 2 = 1") : QStringLiteral("step % 2 = 0"));
    if (filter.baseline)
        where << (*filter.baseline ? QStringLiteral("baseline = 1")
                                   : QStringLiteral("baseline = 0"));
    if (!filter.ids.isEmpty()) {
        where << QStringLiteral("id IN (%1)").arg(Placeholders(filter.ids.size()));
        for (const QString& id : filter.ids)
            values << id;
    }
    // With a filter, SQLite is kept from walking the order's index through
    // every row: scanning and sorting what matched is far quicker.
    const QString order = (!postgres_ && !where.isEmpty() ? QStringLiteral("+") : QString()) +
                          QLatin1String(kSortColumns[int(filter.sort)]) +
                          (filter.descending ? QStringLiteral(" DESC") : QString());
    QString sql =
        QStringLiteral("SELECT %1, device, report, remark, marks, baseline, conflicts FROM tests")
            .arg(kTestColumns);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // id breaks ties, so equal sort keys still come back in a fixed order.
    sql += QStringLiteral(" ORDER BY %1, id").arg(order);
    // A limit of 0 or less means no limit.
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    QSqlQuery query(Db());
    query.setForwardOnly(true);
    QList<ArchivedTest> tests;
    // A server prepares first: a refused prepare is the failure, not what follows.
    if (!query.prepare(sql)) {
        Fail(QStringLiteral("the archive cannot be read"), query.lastError());
        return tests;
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!Run(query)) {
        Fail(QStringLiteral("the archive cannot be read"), query.lastError());
        return tests;
    }
    while (query.next()) {
        ArchivedTest t;
        // Columns 0 to 14 follow kTestColumns; 15 to 20 are the extra columns named in the SELECT
        // above.
        t.id = query.value(0).toString();
        t.time = query.value(1).toString();
        t.user = query.value(2).toString();
        t.place = query.value(3).toString();
        t.step = query.value(4).toInt();
        t.switchType = query.value(5).toInt();
        t.testMode = query.value(6).toInt();
        t.sampleLength = query.value(7).toInt();
        t.chargeTime = query.value(8).toInt();
        t.seriesType = query.value(9).toInt();
        t.sampleBurst = query.value(10).toInt();
        t.samplePoint = query.value(11).toInt();
        t.source = query.value(12).toString();
        t.added = QDateTime::fromString(query.value(13).toString(), Qt::ISODateWithMs);
        t.file = query.value(14).toString();
        t.device = query.value(15).toString();
        t.report = query.value(16).toString();
        t.remark = query.value(17).toString();
        // A test with no kept markers has NULL marks and keeps its default markers.
        if (!query.value(18).isNull())
            t.markers = KeptFromText(query.value(18).toString(), &t.kept);
        t.baseline = query.value(19).toInt() != 0;
        t.conflicts = query.value(20).toInt();
        tests.append(std::move(t));
    }
    // What was read before a failure is never given as the whole.
    if (!Finished(query, QStringLiteral("the archive cannot be read")))
        return {};
    return tests;
}

ArchiveFilter BaselinesFilter(const QString& device, const QString& place) {
    ArchiveFilter filter;
    filter.baseline = true;
    // A device name wins: the place is used only when no device is given.
    if (!device.isEmpty())
        filter.device = device;
    else
        filter.place = place;
    return filter;
}

int Archive::Count() {
    const Watched watched(*this);
    Clear();
    QSqlQuery query(Db());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM tests")) || !query.next())
        return Fail(QStringLiteral("the archive cannot be read"), query.lastError()), -1;
    return query.value(0).toInt();
}
