// The store on both databases: every case runs on an SQLite file and on a
// PostgreSQL server of the test's own.
#include "Archive.h"
#include "ArchiveSchema.h"
#include "ArchiveSync.h"
#include "PgServer.h"
#include "SampleTests.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

PgServer* server = nullptr;

enum class Backend { Sqlite, Postgres };

class Store : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite() {
        if (!server)
            server = new PgServer;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // A new, empty archive on the backend under test.
    QString NewLocation() {
        if (GetParam() == Backend::Sqlite)
            return folder_.filePath(QStringLiteral("a%1.sqlite").arg(++count_));
        static int databases = 0;
        return server->NewDatabase(QStringLiteral("t%1").arg(++databases));
    }
    std::unique_ptr<Archive> OpenNew() {
        if (GetParam() == Backend::Postgres && !server->Problem().isEmpty()) {
            if (server->Missing())
                return nullptr;
            ADD_FAILURE() << server->Problem().toStdString();
            return nullptr;
        }
        const QString where = NewLocation();
        EXPECT_FALSE(where.isEmpty());
        QString why;
        auto archive = Archive::Open(*ParseArchiveLocation(where), &why);
        EXPECT_TRUE(archive) << why.toStdString();
        return archive;
    }
    void SetUp() override {
        if (GetParam() == Backend::Postgres && server->Missing())
            GTEST_SKIP() << server->Problem().toStdString();
    }

    QTemporaryDir folder_;
    int count_ = 0;
};

const QDateTime kMonday = QDateTime(QDate(2026, 12, 7), QTime(9, 0), Qt::UTC);

TEST_P(Store, KeepsEachTestOnceAndGivesItBackWhole) {
    auto archive = OpenNew();
    ASSERT_TRUE(archive);
    const QByteArray bytes = SampleTestBytes(11);
    const AddResult first = archive->Add(bytes, TestSource::Live, {}, kMonday);
    EXPECT_EQ(first.outcome, AddOutcome::Added) << first.why.toStdString();
    EXPECT_EQ(first.id, TestId(bytes));
    const AddResult again =
        archive->Add(bytes + "more", TestSource::File, QStringLiteral("/t/测试.cty"));
    EXPECT_EQ(again.outcome, AddOutcome::AlreadyThere);
    EXPECT_EQ(archive->Add(bytes.left(100), TestSource::Import, {}).outcome, AddOutcome::Refused);
    EXPECT_EQ(archive->Count(), 1);
    EXPECT_EQ(archive->Bytes(first.id), bytes);
    const QList<ArchivedTest> list = archive->List({});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].source, u"live") << "where it came from first";
    EXPECT_EQ(list[0].file, u"/t/测试.cty") << "where it was seen last";
    EXPECT_EQ(list[0].added, kMonday);
    EXPECT_EQ(list[0].place, u"北郊站");
    EXPECT_EQ(list[0].user, u"王工");
    EXPECT_EQ(list[0].step, 9);
    EXPECT_FALSE(list[0].markers);
}

TEST_P(Store, FindsTestsByWhatTheEngineerKnows) {
    auto archive = OpenNew();
    ASSERT_TRUE(archive);
    struct Row {
        const char *place, *user, *time;
        int step;
    };
    const Row rows[] = {
        {"北郊站", "王工", "2026-05-04 10:20:30", 8},
        {"北郊站", "李工", "2026-05-04 11:00:00", 9},
        {"South 50%_yard", "Ann", "2025-11-30 23:59:59", 9},
        {"西山站", "王工", "2026-06-01 00:00:00", 3},
    };
    QStringList ids;
    unsigned seed = 100;
    for (const Row& r : rows)
        ids << archive
                   ->Add(SampleTestBytes(seed++, QString::fromUtf8(r.place),
                                         QString::fromUtf8(r.user), r.step,
                                         QString::fromLatin1(r.time)),
                         TestSource::Import, {})
                   .id;
    ASSERT_TRUE(archive->Annotate(ids[3], {QStringLiteral("西山站1号主变 OLTC"), {}, {}}));
    struct Query {
        const char* name;
        ArchiveFilter filter;
        QList<int> expected;
    };
    ArchiveFilter byPlace, byUser, byDates, byStep, up, down, byDevice, literal, sorted;
    byPlace.place = QStringLiteral("北郊");
    byUser.user = QStringLiteral("王");
    byDates.from = QDate(2026, 5, 4);
    byDates.to = QDate(2026, 5, 31);
    byStep.step = 9;
    up.up = true;
    down.up = false;
    byDevice.device = QStringLiteral("oltc");
    literal.place = QStringLiteral("50%_");
    sorted.sort = ArchiveFilter::Sort::Time;
    sorted.descending = true;
    const Query queries[] = {
        {"place", byPlace, {0, 1}},
        {"tester", byUser, {0, 3}},
        {"dates", byDates, {0, 1}},
        {"step", byStep, {2, 1}},
        {"up", up, {2, 1, 3}},
        {"down", down, {0}},
        {"device", byDevice, {3}},
        {"wildcards taken literally", literal, {2}},
        {"newest first", sorted, {3, 1, 0, 2}},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        QList<int> found;
        for (const ArchivedTest& t : archive->List(q.filter))
            found << int(ids.indexOf(t.id));
        EXPECT_EQ(found, q.expected);
    }
    EXPECT_EQ(archive->Resolve(ids[0].left(8)), QStringList{ids[0]});
    EXPECT_EQ(archive->Resolve(QString()).size(), 0);
    EXPECT_EQ(archive->Resolve(QStringLiteral("'; DROP TABLE tests; --")).size(), 0);
    EXPECT_EQ(archive->Resolve(QStringLiteral("")).size(), 0);
    EXPECT_EQ(archive->Count(), 4);
}

TEST_P(Store, RevisionsAreOnlyAddedAndTheLatestHolds) {
    auto archive = OpenNew();
    ASSERT_TRUE(archive);
    const QString id = archive->Add(SampleTestBytes(5), TestSource::File, {}).id;
    TransitionMarkers hand, automatic;
    hand.phase[0] = {100, 150, 180, 260};
    automatic.phase[1] = {501, 601, 641, 721};
    ASSERT_TRUE(archive->AddMarkers(id, automatic, QStringLiteral("auto"), kMonday));
    ASSERT_TRUE(archive->AddMarkers(id, hand, QStringLiteral("hand"), kMonday.addSecs(60)));
    EXPECT_FALSE(archive->AddMarkers(QString(64, u'0'), hand, QStringLiteral("hand")));
    const auto latest = archive->LatestMarkers(id);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->markers, hand);
    EXPECT_EQ(latest->how, u"hand");
    // One revision a phase that changed: A, B and C, then A and B again.
    EXPECT_EQ(archive->History(id)->size(), 5);
    EXPECT_EQ(archive->List({})[0].markers, hand);

    ASSERT_TRUE(archive->Annotate(
        id, {QStringLiteral("北郊站2号主变 OLTC"), QStringLiteral("R-2026-001"), {}}, kMonday));
    ASSERT_TRUE(
        archive->Annotate(id, {{}, {}, QStringLiteral("B phase slow")}, kMonday.addSecs(5)));
    const auto note = archive->LatestAnnotation(id);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->device, u"北郊站2号主变 OLTC") << "kept from the revision before";
    EXPECT_EQ(note->report, u"R-2026-001");
    EXPECT_EQ(note->remark, u"B phase slow");
}

TEST_P(Store, ABaselineIsChosenAndUnchosenByRevisions) {
    auto archive = OpenNew();
    ASSERT_TRUE(archive);
    const QString a = archive->Add(SampleTestBytes(5), TestSource::File, {}).id;
    const QString b = archive->Add(SampleTestBytes(6), TestSource::File, {}).id;
    ASSERT_TRUE(archive->SetBaseline(a, true, kMonday));
    ASSERT_TRUE(archive->SetBaseline(b, true, kMonday));
    ASSERT_TRUE(archive->SetBaseline(b, false, kMonday.addSecs(1)));
    EXPECT_FALSE(archive->SetBaseline(QString(64, u'0'), true));
    ArchiveFilter chosen;
    chosen.baseline = true;
    const QList<ArchivedTest> baselines = archive->List(chosen);
    ASSERT_EQ(baselines.size(), 1);
    EXPECT_EQ(baselines[0].id, a);
    EXPECT_TRUE(baselines[0].baseline);
    chosen.baseline = false;
    ASSERT_EQ(archive->List(chosen).size(), 1);
    EXPECT_EQ(archive->List(chosen)[0].id, b);

    // A sync carries the choice and its history; the later revision holds.
    auto fleet = OpenNew();
    ASSERT_TRUE(fleet);
    ASSERT_TRUE(CopyArchive(*archive, *fleet, {}).ok);
    ASSERT_TRUE(fleet->SetBaseline(a, false, kMonday.addSecs(60)));
    ASSERT_TRUE(CopyArchive(*fleet, *archive, {}).ok);
    chosen.baseline = true;
    EXPECT_TRUE(archive->List(chosen).isEmpty());
    EXPECT_TRUE(archive->Check().isEmpty()) << archive->Check().join(u'\n').toStdString();
}

TEST_P(Store, ASyncIsAUnionThatCanBeRunAgain) {
    auto laptop = OpenNew();
    auto fleet = OpenNew();
    ASSERT_TRUE(laptop && fleet);
    QList<QByteArray> tests;
    for (unsigned seed = 0; seed < 450; ++seed)
        tests << SampleTestBytes(seed,
                                 seed % 3 ? QStringLiteral("北郊站") : QStringLiteral("西山站"));
    const QList<AddResult> added = laptop->AddMany(tests, TestSource::Fetch, {});
    ASSERT_EQ(added.size(), 450);
    TransitionMarkers m;
    m.phase[2] = {10, 20, 30, 40};
    ASSERT_TRUE(laptop->AddMarkers(added[7].id, m, QStringLiteral("hand"), kMonday));
    ASSERT_TRUE(fleet->Add(tests[7], TestSource::Live, {}).outcome == AddOutcome::Added);

    ArchiveFilter west;
    west.place = QStringLiteral("西山");
    const SyncResult some = CopyArchive(*laptop, *fleet, west);
    ASSERT_TRUE(some.ok) << some.error.toStdString();
    EXPECT_EQ(some.added, 150);
    const SyncResult all = CopyArchive(*laptop, *fleet, {});
    ASSERT_TRUE(all.ok) << all.error.toStdString();
    EXPECT_EQ(all.added, 300 - 1) << "one was there already";
    EXPECT_EQ(CopyArchive(*laptop, *fleet, {}).added, 0) << "nothing twice";
    EXPECT_EQ(fleet->Count(), 450);
    EXPECT_EQ(fleet->LatestMarkers(added[7].id)->markers, m) << "revisions of a known test too";
    EXPECT_EQ(fleet->Bytes(added[449].id), tests[449]);
    // Back the other way: the laptop learns the fleet's sightings, keeps its own.
    EXPECT_TRUE(CopyArchive(*fleet, *laptop, {}).ok);
    EXPECT_EQ(laptop->Count(), 450);
    EXPECT_TRUE(laptop->Check().isEmpty()) << laptop->Check().join(u'\n').toStdString();
    EXPECT_TRUE(fleet->Check().isEmpty()) << fleet->Check().join(u'\n').toStdString();
}

TEST_P(Store, TwoWritersAtOnceBothSucceed) {
    const QString where = NewLocation();
    ASSERT_FALSE(where.isEmpty());
    std::atomic<int> failures{0};
    const auto writer = [&](unsigned first) {
        auto archive = Archive::Open(*ParseArchiveLocation(where));
        if (!archive) {
            ++failures;
            return;
        }
        for (unsigned seed = first; seed < first + 300; seed += 30) {
            QList<QByteArray> some;
            for (unsigned s = seed; s < seed + 30; ++s)
                some << SampleTestBytes(s);
            for (const AddResult& r : archive->AddMany(some, TestSource::Import, {}))
                failures += r.outcome == AddOutcome::Failed;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(writer, 0u));
    std::unique_ptr<QThread> b(QThread::create(writer, 150u)); // half of them the same
    a->start();
    b->start();
    ASSERT_TRUE(a->wait(120000) && b->wait(120000));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Archive::Open(*ParseArchiveLocation(where))->Count(), 450);
}

INSTANTIATE_TEST_SUITE_P(Backends, Store, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SqliteArchive, WhatIsNotAnArchiveIsLeftUntouched) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray damaged;
    {
        const QString path = folder.filePath(QStringLiteral("good.sqlite"));
        {
            auto archive = Archive::Open(*ParseArchiveLocation(path));
            ASSERT_TRUE(archive);
            archive->Add(SampleTestBytes(1), TestSource::File, {});
        }
        damaged = FileBytes(path);
        damaged.replace(0, 16, QByteArray(16, 'x')); // the header gone
    }
    QByteArray foreign;
    {
        const QString path = folder.filePath(QStringLiteral("foreign.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE contacts (name TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        foreign = FileBytes(path);
    }
    const Case cases[] = {{"text", "not a database at all\n"},
                          {"a damaged archive", damaged},
                          {"another program's database", foreign}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        QString why;
        EXPECT_FALSE(Archive::Open(*ParseArchiveLocation(path), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(FileBytes(path), c.bytes);
        EXPECT_FALSE(QFile::exists(path + "-wal"));
    }
}

TEST(SqliteArchive, AVersionOneArchiveIsBroughtUpToDate) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("v1.sqlite"));
    const QByteArray bytes = SampleTestBytes(4);
    const QString id = TestId(bytes);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        const QList<QStringList> steps = SchemaSteps(QStringLiteral("BLOB"));
        for (const QString& sql : steps[0])
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        auto record = std::make_unique<TestRecord>();
        DecodeTestFile(bytes, *record);
        const TestParams& p = record->params;
        q.prepare(QStringLiteral("INSERT INTO tests VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "'file', '2026-01-01T08:00:00.000Z', '/x.cty')"));
        for (const QVariant& v :
             {QVariant(id), QVariant(record->strTestTime.Text()),
              QVariant(record->strTestUser.Text()), QVariant(record->strTestAdd.Text()),
              QVariant(p.iTestStep), QVariant(p.iSwitchType), QVariant(p.iTestMode),
              QVariant(p.iSampleLength), QVariant(p.iChargeTime), QVariant(p.iSeriesType),
              QVariant(p.iSampleBurst), QVariant(p.iSamplePoint)})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
        q.prepare(QStringLiteral("INSERT INTO bodies VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(PackTest(bytes));
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO markers VALUES ('%1', "
                                          "'2026-01-02T00:00:00.000Z', 'hand', "
                                          "'1 2 3 4 5 6 7 8 9 10 11 12')")
                               .arg(id)));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO annotations VALUES ('%1', "
                                          "'2026-01-02T00:00:00.000Z', 'T2 OLTC', '', '')")
                               .arg(id)));
        db.close();
    }
    QSqlDatabase::removeDatabase("v1");
    const auto fileBytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    ArchiveOptions read;
    read.access = ArchiveAccess::Read;
    QString why;
    EXPECT_FALSE(Archive::Open(*ParseArchiveLocation(path), &why, nullptr, read));
    EXPECT_TRUE(why.contains(u"older program")) << why.toStdString();
    EXPECT_EQ(fileBytes(), before) << "a reader never brings it up to date";
    auto archive = Archive::Open(*ParseArchiveLocation(path));
    ASSERT_TRUE(archive);
    const QList<ArchivedTest> list = archive->List({});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].device, u"T2 OLTC");
    ASSERT_TRUE(list[0].markers);
    EXPECT_EQ(list[0].markers->phase[2][3], 12);
    EXPECT_FALSE(list[0].baseline);
    EXPECT_TRUE(archive->SetBaseline(id, true)) << "the newest tables are there";
    EXPECT_EQ(archive->Bytes(id), bytes);
    EXPECT_TRUE(archive->Check().isEmpty());
}

TEST(SqliteArchive, ANewerArchiveIsNotWritten) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new.sqlite"));
    {
        auto archive = Archive::Open(*ParseArchiveLocation(path));
        ASSERT_TRUE(archive);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(
            QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    QString why;
    EXPECT_FALSE(Archive::Open(*ParseArchiveLocation(path), &why));
    EXPECT_TRUE(why.contains(u"newer")) << why.toStdString();
}

TEST(SqliteArchive, CheckNamesWhatIsWrong) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("c.sqlite"));
    auto archive = Archive::Open(*ParseArchiveLocation(path));
    ASSERT_TRUE(archive);
    const QString a = archive->Add(SampleTestBytes(1), TestSource::File, {}).id;
    const QString b = archive->Add(SampleTestBytes(2), TestSource::File, {}).id;
    EXPECT_TRUE(archive->Check().isEmpty());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tamper");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE bodies SET body = ? WHERE id = ?"));
        q.addBindValue(PackTest(SampleTestBytes(3)));
        q.addBindValue(b);
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO revisions VALUES ('r', '%1', 'markers.A', "
                                          "'1 2', 'hand', '', 'x', '')")
                               .arg(a)));
        db.close();
    }
    QSqlDatabase::removeDatabase("tamper");
    const QString problems = archive->Check().join(u'\n');
    EXPECT_TRUE(problems.contains(b + " are not its own")) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("markers of test ") + a))
        << problems.toStdString();
    EXPECT_FALSE(archive->Bytes(b)) << "damaged bytes are never given out";
}

TEST(PostgresArchive, ACutConnectionIsNamedAndTheSyncResumes) {
    PgServer own;
    if (own.Missing())
        GTEST_SKIP() << own.Problem().toStdString();
    ASSERT_TRUE(own.Problem().isEmpty()) << own.Problem().toStdString();
    QTemporaryDir folder;
    auto laptop = Archive::Open(*ParseArchiveLocation(folder.filePath(QStringLiteral("l.sqlite"))));
    const QString url = own.NewDatabase(QStringLiteral("fleet"));
    auto fleet = Archive::Open(*ParseArchiveLocation(url));
    ASSERT_TRUE(laptop && fleet);
    QList<QByteArray> tests;
    for (unsigned seed = 0; seed < 1000; ++seed)
        tests << SampleTestBytes(seed);
    laptop->AddMany(tests, TestSource::Import, {});
    int batches = 0;
    const SyncResult cut = CopyArchive(*laptop, *fleet, {}, [&](int, int) {
        if (++batches == 2)
            own.Stop();
    });
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.serverLost) << cut.error.toStdString();
    EXPECT_FALSE(cut.error.isEmpty());
    ASSERT_TRUE(own.Start());
    fleet = Archive::Open(*ParseArchiveLocation(url));
    ASSERT_TRUE(fleet);
    EXPECT_EQ(fleet->Count(), 400) << "the batches before the cut, whole";
    const SyncResult rest = CopyArchive(*laptop, *fleet, {});
    EXPECT_TRUE(rest.ok) << rest.error.toStdString();
    EXPECT_EQ(rest.added, 600);
    EXPECT_EQ(fleet->Count(), 1000);

    // A pull cut the same way says the same: the server, and why.
    auto other = Archive::Open(*ParseArchiveLocation(folder.filePath(QStringLiteral("o.sqlite"))));
    ASSERT_TRUE(other);
    batches = 0;
    const SyncResult pull = CopyArchive(*fleet, *other, {}, [&](int, int) {
        if (++batches == 2)
            own.Stop();
    });
    EXPECT_FALSE(pull.ok);
    EXPECT_TRUE(pull.serverLost) << pull.error.toStdString();
    EXPECT_TRUE(pull.error.contains(u"fleet")) << pull.error.toStdString();
}

TEST(PostgresArchive, AServerThatIsNotThereIsSaidAtOnce) {
    QTemporaryDir folder;
    QString why;
    Archive::Failure failure{};
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(
        Archive::Open(*ParseArchiveLocation(
                          QStringLiteral("postgresql://x@/none?host=%1&port=1").arg(folder.path())),
                      &why, &failure));
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(failure, Archive::Failure::Server);
    EXPECT_FALSE(why.isEmpty());
}

} // namespace

namespace {

// The fields a list and the revisions show of one test.
struct Seen {
    QString a, b, device, report, remark;
    bool baseline;
    int conflicts;
};

Seen SeenOf(Archive& archive, const QString& id) {
    const auto markers = archive.LatestMarkers(id);
    const auto note = archive.LatestAnnotation(id).value_or(Annotation{});
    ArchiveFilter one;
    one.ids = {id};
    const QList<ArchivedTest> listed = archive.List(one);
    EXPECT_EQ(listed.size(), 1);
    const auto phase = [&](int p) {
        return markers && markers->kept[p] ? PhaseText(markers->markers.phase[p]) : QString();
    };
    return {phase(0),
            phase(1),
            note.device,
            note.report,
            note.remark,
            !listed.isEmpty() && listed[0].baseline,
            listed.isEmpty() ? -1 : listed[0].conflicts};
}

} // namespace

TEST_P(Store, WorkDoneApartIsKeptAndADisagreementIsAConflict) {
    // Two laptops work offline on the same test; laptop 1's clock runs a day ahead.
    auto one = OpenNew();
    auto two = OpenNew();
    auto fleet = OpenNew();
    ASSERT_TRUE(one && two && fleet);
    const QByteArray bytes = SampleTestBytes(21);
    const QString id = TestId(bytes);
    for (Archive* a : {one.get(), two.get()})
        ASSERT_EQ(a->Add(bytes, TestSource::File, {}).outcome, AddOutcome::Added);
    const QDateTime ahead = kMonday.addDays(1);
    TransitionMarkers m1, m2;
    m1.phase[0] = {110, 160, 190, 270};
    m2.phase[1] = {520, 610, 650, 730};
    ASSERT_TRUE(one->AddMarkers(id, m1, QStringLiteral("hand"), ahead, {true, false, false}));
    ASSERT_TRUE(
        one->Annotate(id, {QStringLiteral("T1 east, OLTC 2"), QStringLiteral("R-100"), {}}, ahead));
    ASSERT_TRUE(one->SetBaseline(id, true, ahead));
    ASSERT_TRUE(
        two->AddMarkers(id, m2, QStringLiteral("hand"), kMonday.addSecs(1), {false, true, false}));
    ASSERT_TRUE(two->Annotate(id, {{}, QStringLiteral("R-200"), QStringLiteral("B slow")},
                              kMonday.addSecs(1)));
    ASSERT_TRUE(two->SetBaseline(id, false, kMonday.addSecs(1))) << "no change: none made";

    ASSERT_TRUE(CopyArchive(*one, *fleet, {}).ok);
    const SyncResult second = CopyArchive(*two, *fleet, {});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(second.conflicts, 1) << "the report was written both ways apart";
    for (Archive* a : {one.get(), two.get()})
        ASSERT_TRUE(CopyArchive(*fleet, *a, {}).ok);
    for (Archive* a : {one.get(), two.get(), fleet.get()}) {
        const Seen seen = SeenOf(*a, id);
        EXPECT_EQ(seen.a, u"110 160 190 270") << "laptop 1's phase A";
        EXPECT_EQ(seen.b, u"520 610 650 730") << "laptop 2's phase B";
        EXPECT_EQ(seen.device, u"T1 east, OLTC 2");
        EXPECT_EQ(seen.remark, u"B slow");
        EXPECT_TRUE(seen.baseline);
        EXPECT_EQ(seen.conflicts, 1);
        ArchiveFilter open;
        open.conflicts = true;
        EXPECT_EQ(a->List(open).size(), 1);
    }
    const auto conflicts = fleet->Conflicts(id);
    ASSERT_TRUE(conflicts && conflicts->size() == 1);
    EXPECT_EQ((*conflicts)[0].field, QLatin1String(kReportField));
    ASSERT_EQ((*conflicts)[0].heads.size(), 2);
    const auto history = fleet->History(id);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 7) << "every revision of both, each with its origin";
    QSet<QString> origins;
    for (const Revision& r : *history)
        origins.insert(r.origin);
    EXPECT_EQ(origins, (QSet<QString>{one->Origin(), two->Origin()}));

    // Picked on one laptop; the pick reaches everyone and holds over both.
    const Revision r200 = (*conflicts)[0].heads[0].value == u"R-200" ? (*conflicts)[0].heads[0]
                                                                     : (*conflicts)[0].heads[1];
    ASSERT_TRUE(two->Settle(id, QLatin1String(kReportField), r200.id));
    ASSERT_TRUE(CopyArchive(*two, *fleet, {}).ok);
    ASSERT_TRUE(CopyArchive(*fleet, *one, {}).ok);
    for (Archive* a : {one.get(), fleet.get()}) {
        EXPECT_EQ(SeenOf(*a, id).conflicts, 0);
        EXPECT_EQ(SeenOf(*a, id).report, u"R-200");
        EXPECT_TRUE(a->Check().isEmpty()) << a->Check().join(u'\n').toStdString();
    }
    // The same change made apart on the same revisions is one revision, no conflict.
    ASSERT_TRUE(one->Annotate(id, {{}, QStringLiteral("R-101"), {}}));
    ASSERT_TRUE(fleet->Annotate(id, {{}, QStringLiteral("R-101"), {}}));
    EXPECT_EQ(CopyArchive(*one, *fleet, {}).conflicts, 0);
}

TEST_P(Store, FiltersMatchEveryScriptInAnyCase) {
    auto archive = OpenNew();
    ASSERT_TRUE(archive);
    const QString cyrillic =
        archive->Add(SampleTestBytes(31, QStringLiteral("ПС ЮГ-2")), TestSource::File, {}).id;
    const QString german = archive->Add(SampleTestBytes(32), TestSource::File, {}).id;
    ASSERT_TRUE(archive->Annotate(german, {QStringLiteral("Trafo-Ä"), {}, {}}));
    ASSERT_TRUE(archive->Annotate(cyrillic, {QStringLiteral("ТР-1"), {}, {}}));
    struct Query {
        const char* text;
        bool device;
        QString expected;
    };
    const Query queries[] = {{"ПС ЮГ-2", false, cyrillic}, {"пс юг", false, cyrillic},
                             {"ТР-1", true, cyrillic},     {"тр-1", true, cyrillic},
                             {"TRAFO-ä", true, german},    {"trafo-Ä", true, german}};
    for (const Query& q : queries) {
        SCOPED_TRACE(q.text);
        ArchiveFilter filter;
        (q.device ? filter.device : filter.place) = QString::fromUtf8(q.text);
        const QList<ArchivedTest> found = archive->List(filter);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].id, q.expected);
    }
}

TEST_P(Store, AnnotationsTooLongAreRefusedAndNulsNeverBlockASync) {
    auto laptop = OpenNew();
    auto fleet = OpenNew();
    ASSERT_TRUE(laptop && fleet);
    const QString id =
        laptop
            ->Add(SampleTestBytes(41, QStringView(u"北郊\0站", 4).toString()), TestSource::File, {})
            .id;
    EXPECT_FALSE(laptop->Annotate(id, {QString(4096, u'x'), {}, {}}));
    EXPECT_TRUE(laptop->Error().contains(u"longer than")) << laptop->Error().toStdString();
    EXPECT_EQ(laptop->LastFailure(), Archive::Failure::Unusable);
    ASSERT_TRUE(laptop->Annotate(id, {{}, {}, QStringView(u"a\0b", 3).toString()}));
    const SyncResult sync = CopyArchive(*laptop, *fleet, {});
    EXPECT_TRUE(sync.ok) << sync.error.toStdString();
    EXPECT_EQ(fleet->Count(), 1);
}

TEST(SqliteArchive, AReadThatFailsIsNeverTakenAsTheWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.sqlite"));
    {
        auto archive = Archive::Open(*ParseArchiveLocation(path));
        ASSERT_TRUE(archive);
        QList<QByteArray> tests;
        for (unsigned seed = 0; seed < 1500; ++seed)
            tests << SampleTestBytes(
                seed, QStringLiteral("北郊站"), QStringLiteral("王工"), 9,
                QStringLiteral("2026-05-%1 10:20:30").arg(1 + seed % 28, 2, 10, QChar(u'0')));
        archive->AddMany(tests, TestSource::Import, {});
    }
    // Two pages in the middle of each index a list or a sync walks, overwritten.
    for (const char* index : {"tests_time", "sqlite_autoindex_tests_1"}) {
        QList<qint64> pages;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "pages");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' "
                                              "AND pagetype = 'leaf' ORDER BY pageno")
                                   .arg(QLatin1String(index))));
            while (q.next())
                pages << q.value(0).toLongLong();
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("pages");
        ASSERT_GE(pages.size(), 4) << index;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const qint64 page : {pages[pages.size() / 2], pages[pages.size() / 2 + 1]}) {
            file.seek((page - 1) * 4096);
            file.write(QByteArray(4096, '\x55'));
        }
    }
    QString why;
    auto archive = Archive::Open(*ParseArchiveLocation(path), &why);
    ASSERT_TRUE(archive) << why.toStdString();
    EXPECT_TRUE(archive->List({}).isEmpty()) << "nothing partly read is given";
    EXPECT_NE(archive->LastFailure(), Archive::Failure::None);
    EXPECT_TRUE(archive->Error().contains(u"archive check")) << archive->Error().toStdString();
    auto other = Archive::Open(*ParseArchiveLocation(folder.filePath(QStringLiteral("o.sqlite"))));
    ASSERT_TRUE(other);
    const SyncResult push = CopyArchive(*archive, *other, {});
    EXPECT_FALSE(push.ok);
    EXPECT_FALSE(push.error.isEmpty());
    EXPECT_EQ(other->Count(), 0) << "nothing of a partial read is written";
    EXPECT_FALSE(archive->Sound()) << "an import would look first";
}

TEST(SqliteArchive, ReadersNeverMakeAnArchiveAndReadWhatTheyCannotWrite) {
    QTemporaryDir folder;
    ArchiveOptions read;
    read.access = ArchiveAccess::Read;
    const QString missing = folder.filePath(QStringLiteral("typo.sqlite"));
    QString why;
    EXPECT_FALSE(Archive::Open(*ParseArchiveLocation(missing), &why, nullptr, read));
    EXPECT_EQ(why, u"no such archive");
    EXPECT_FALSE(QFile::exists(missing));

    // Another program's database with no tables yet is not adopted.
    const QString foreign = folder.filePath(QStringLiteral("foreign.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "empty");
        db.setDatabaseName(foreign);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 7"));
        db.close();
    }
    QSqlDatabase::removeDatabase("empty");
    const QByteArray before = FileBytes(foreign);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(Archive::Open(*ParseArchiveLocation(foreign), &why));
    EXPECT_EQ(FileBytes(foreign), before);

    // A read-only folder is read as it is.
    const QString shelf = folder.filePath(QStringLiteral("shelf"));
    QDir().mkpath(shelf);
    const QString kept = shelf + QStringLiteral("/a.sqlite");
    {
        auto archive = Archive::Open(*ParseArchiveLocation(kept));
        ASSERT_TRUE(archive);
        archive->Add(SampleTestBytes(3), TestSource::File, {});
    }
    QFile::setPermissions(shelf, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        auto archive = Archive::Open(*ParseArchiveLocation(kept), &why, nullptr, read);
        ASSERT_TRUE(archive) << why.toStdString();
        EXPECT_EQ(archive->List({}).size(), 1);
        EXPECT_EQ(archive->LastFailure(), Archive::Failure::None) << archive->Error().toStdString();
    }
    QFile::setPermissions(shelf,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SqliteArchive, ManyMakingTheSameArchiveAtOnceAllSucceed) {
    for (int run = 0; run < 6; ++run) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("new.sqlite"));
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (unsigned k = 0; k < 6; ++k)
            threads.emplace_back(QThread::create([&, k] {
                QString why;
                auto archive = Archive::Open(*ParseArchiveLocation(path), &why);
                if (!archive || archive->Add(SampleTestBytes(k), TestSource::Import, {}).outcome !=
                                    AddOutcome::Added) {
                    ADD_FAILURE() << why.toStdString();
                    ++failures;
                }
            }));
        for (auto& t : threads)
            t->start();
        for (auto& t : threads)
            ASSERT_TRUE(t->wait(60000));
        ASSERT_EQ(failures, 0) << "run " << run;
    }
}

TEST(PostgresArchive, ALockedTableOrASilentServerIsWaitedForABoundedTime) {
    PgServer own;
    if (own.Missing())
        GTEST_SKIP() << own.Problem().toStdString();
    ASSERT_TRUE(own.Problem().isEmpty()) << own.Problem().toStdString();
    const QString url = own.NewDatabase(QStringLiteral("locked"));
    ArchiveOptions quick;
    quick.timeoutMs = 1500;
    auto archive = Archive::Open(*ParseArchiveLocation(url), nullptr, nullptr, quick);
    auto holder = Archive::Open(*ParseArchiveLocation(url));
    ASSERT_TRUE(archive && holder);
    archive->Add(SampleTestBytes(1), TestSource::File, {});

    // Another session holds the table.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "locker");
        const ArchiveLocation where = *ParseArchiveLocation(url);
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setUserName(where.user);
        db.setDatabaseName(where.database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("LOCK TABLE tests IN ACCESS EXCLUSIVE MODE")));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(archive->List({}).isEmpty());
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(archive->LastFailure(), Archive::Failure::Server);
        EXPECT_TRUE(archive->Error().contains(u"lock")) << archive->Error().toStdString();
        q.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase("locker");

    // A server process that stops answering altogether.
    auto silent = Archive::Open(*ParseArchiveLocation(url), nullptr, nullptr, quick);
    ASSERT_TRUE(silent);
    qint64 pid = 0;
    {
        // The newest backend of this database is the silent archive's.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "probe");
        const ArchiveLocation where = *ParseArchiveLocation(url);
        probe.setHostName(where.host);
        probe.setPort(where.port);
        probe.setUserName(where.user);
        probe.setDatabaseName(where.database);
        ASSERT_TRUE(probe.open());
        QSqlQuery q(probe);
        ASSERT_TRUE(q.exec(
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = 'locked' AND pid <> "
                           "pg_backend_pid() ORDER BY backend_start DESC LIMIT 1")));
        ASSERT_TRUE(q.next());
        pid = q.value(0).toLongLong();
        probe.close();
    }
    QSqlDatabase::removeDatabase("probe");
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(silent->List({}).isEmpty());
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(silent->LastFailure(), Archive::Failure::Server);
    EXPECT_TRUE(silent->Error().contains(u"did not answer")) << silent->Error().toStdString();
    ::kill(pid_t(pid), SIGCONT);
}

TEST(ArchiveLocationText, APasswordIsNeverShown) {
    for (const char* text : {"postgresql://ann:s3cret@db.example:99999/fleet",
                             "postgresql://ann:s3cret@[db.example/fleet",
                             "postgresql://ann@/fleet?host=/run&password=s3cret&bad=1"}) {
        SCOPED_TRACE(text);
        QString why;
        EXPECT_FALSE(ParseArchiveLocation(QString::fromLatin1(text), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(why.contains(u"s3cret")) << why.toStdString();
        EXPECT_FALSE(WithoutPassword(QString::fromLatin1(text)).contains(u"s3cret"));
    }
}
