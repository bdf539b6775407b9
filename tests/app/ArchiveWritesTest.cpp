// What the window writes to the archive: markers moved while it cannot be
// written wait and reach it once it can, and the window never waits long on
// it; a phase nobody kept is placed by the finder in the summaries and
// baselines.
#include "MainWindowFixture.h"

#include "Archive.h"
#include "MarkerFinder.h"
#include "PendingWrites.h"
#include "TestBody.h"
#include "UDlgSummary.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Another writer holding the archive's write lock, as a sync or an import
// in another program does.
class ArchiveLock {
public:
    explicit ArchiveLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        locked_ = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~ArchiveLock() {
        Release();
        QSqlDatabase::removeDatabase(kName);
    }
    bool Locked() const { return locked_; }
    void Release() {
        if (!locked_)
            return;
        QSqlQuery(QSqlDatabase::database(kName)).exec(QStringLiteral("ROLLBACK"));
        QSqlDatabase::database(kName).close();
        locked_ = false;
    }

private:
    static inline const QString kName = QStringLiteral("test-lock");
    bool locked_ = false;
};

std::optional<TransitionMarkers> KeptOf(const QString& folder, const QString& id) {
    auto archive = Archive::Open(*ParseArchiveLocation(QDir(folder).filePath("archive.sqlite")));
    if (!archive)
        return std::nullopt;
    const auto latest = archive->LatestMarkers(id);
    return latest ? std::optional(latest->markers) : std::nullopt;
}

} // namespace

// Markers moved while another program holds the archive are kept once it is
// free: at the next test, on the window's own retry, or when it closes; a
// test opened meanwhile goes in before its markers.
TEST_F(MainWindowTest, MarkersMovedWhileTheArchiveIsLockedReachItLater) {
    enum class Then { NextTest, Retry, Close };
    struct Case {
        Then then;
        bool testToo; // locked already when the test was opened
    };
    for (const Case c : {Case{Then::NextTest, false},
                         {Then::Retry, false},
                         {Then::Retry, true},
                         {Then::Close, false},
                         {Then::Close, true}}) {
        const Then then = c.then;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(then)).arg(c.testToo).toStdString());
        const TestRecord tap = CampaignTap(1, 3 + int(then) + 5 * c.testToo);
        const QString id = TestId(EncodeTestFile(tap));
        ASSERT_TRUE(WriteTestFile(FilePath("t.cty"), tap));
        std::optional<ArchiveLock> lock;
        if (c.testToo)
            lock.emplace(FilePath("archive.sqlite"));
        ASSERT_TRUE(window->OpenTestFile(FilePath("t.cty")));
        EXPECT_EQ(window->Session().ShownId(), id);
        if (!c.testToo)
            lock.emplace(FilePath("archive.sqlite"));
        ASSERT_TRUE(lock->Locked());
        window->BtnAutoMarkers->click(); // 自动定位
        const TransitionMarkers placed = window->Session().Markers().Value();
        ASSERT_NE(placed.phase[0], (std::array<int, 4>{100, 200, 300, 400}));
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1300);
        EXPECT_LT(clock.elapsed(), 4000) << "the window never waits long on the archive";
        auto* mark = window->findChild<QLabel*>(QStringLiteral("LblArchive"));
        ASSERT_TRUE(mark);
        EXPECT_TRUE(mark->isVisibleTo(window.get()));
        EXPECT_TRUE(mark->toolTip().contains(u"another program using the archive") &&
                    mark->toolTip().contains(c.testToo ? u"2 项修改等待写入" : u"1 项修改等待写入"))
            << mark->toolTip().toStdString();
        lock->Release();
        switch (then) {
        case Then::NextTest:
            ASSERT_TRUE(window->OpenTestFile(WriteTest("other.cty")));
            break;
        case Then::Retry:
            EXPECT_TRUE(QTest::qWaitFor([&] { return !mark->isVisibleTo(window.get()); }, 8000));
            break;
        case Then::Close:
            window.reset();
            break;
        }
        const auto kept = KeptOf(folder.path(), id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, placed);
        if (!window) {
            window = std::make_unique<TFrmMain>(folder.path());
            window->show();
        }
        EXPECT_FALSE(
            window->findChild<QLabel*>(QStringLiteral("LblArchive"))->isVisibleTo(window.get()));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Still held when the window closes: said, never lost without a word.
TEST_F(MainWindowTest, MarkersThatCannotBeWrittenAtTheEndAreSaid) {
    ASSERT_TRUE(WriteTestFile(FilePath("t.cty"), CampaignTap(1, 4)));
    ASSERT_TRUE(window->OpenTestFile(FilePath("t.cty")));
    ArchiveLock lock(FilePath("archive.sqlite"));
    ASSERT_TRUE(lock.Locked());
    window->BtnAutoMarkers->click();
    window.reset();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"测试档案不能写入，1 项修改没有保存："))
        << messages[0].toStdString();
}

// What waits: in order, a test before its markers, the newest markers of a
// test only, a bound on how much, and nothing kept for what is no test.
TEST(PendingWrites, WaitInOrderWithinABound) {
    QTemporaryDir folder;
    auto archive = Archive::Open(*ParseArchiveLocation(folder.filePath("a.sqlite")));
    ASSERT_TRUE(archive);
    const QByteArray bytes = EncodeTestFile(CampaignTap(1, 2));
    const QString id = TestId(bytes);
    const QDateTime when = QDateTime::currentDateTimeUtc();
    TransitionMarkers first, last;
    first.phase = {{{450, 500, 550, 600}, {450, 500, 550, 600}, {450, 500, 550, 600}}};
    last.phase = {{{460, 510, 560, 610}, {460, 510, 560, 610}, {460, 510, 560, 610}}};
    PendingWrites pending;
    pending.AddTest(bytes, TestSource::Live, {}, when);
    pending.SetMarkers(id, first, QStringLiteral("hand"), when);
    pending.SetMarkers(id, last, QStringLiteral("auto"), when);
    pending.AddTest(QByteArray(100, 'x'), TestSource::File, {}, when);
    pending.SetMarkers(TestId(QByteArray(100, 'x')), first, QStringLiteral("hand"), when);
    EXPECT_EQ(pending.Size(), 4);
    EXPECT_EQ(pending.MarkersOf(id), last);
    ASSERT_TRUE(pending.Flush(*archive)) << archive->Error().toStdString();
    EXPECT_TRUE(pending.Empty());
    EXPECT_EQ(pending.Dropped(), 1) << "not a test";
    EXPECT_EQ(archive->LatestMarkers(id)->markers, last);
    EXPECT_EQ(archive->History(id)->size(), 3) << "the newest only, a revision a phase";

    for (int i = 0; i <= PendingWrites::kMaxEntries; ++i)
        pending.SetMarkers(QString::number(i), first, QStringLiteral("hand"), when);
    EXPECT_EQ(pending.Size(), PendingWrites::kMaxEntries);
    EXPECT_EQ(pending.Dropped(), 2);
    EXPECT_FALSE(pending.MarkersOf(QStringLiteral("0")));
}

// Markers moved just before another test is opened belong to the test they
// were moved on, never the start positions of the next.
TEST_F(MainWindowTest, MarkersMovedJustBeforeAnotherTestAreKeptForTheirOwn) {
    ASSERT_TRUE(WriteTestFile(FilePath("a.cty"), CampaignTap(1, 4)));
    ASSERT_TRUE(window->OpenTestFile(FilePath("a.cty")));
    const QString id = window->Session().ShownId();
    window->BtnAutoMarkers->click();
    const TransitionMarkers placed = window->Session().Markers().Value();
    ASSERT_NE(placed.phase[0], (std::array<int, 4>{100, 200, 300, 400}));
    ASSERT_TRUE(window->OpenTestFile(WriteTest("b.cty")));
    const auto kept = window->Session().TestArchive()->LatestMarkers(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->markers, placed);
}

// A phase nobody kept is placed by the finder, in the summary of archived
// tests, of a folder, and in the archive's baselines.
TEST_F(MainWindowTest, APhaseNobodyKeptIsPlacedByTheFinder) {
    Archive& archive = *window->Session().TestArchive();
    const TestRecord tap = CampaignTap(1, 5);
    const QByteArray bytes = EncodeTestFile(tap);
    const QString id = archive.Add(bytes, TestSource::File, {}).id;
    const auto found = FindDrawnMarkers(tap);
    ASSERT_TRUE(found[0] && found[1] && found[2]);
    TransitionMarkers kept;
    kept.phase[0] = found[0]->t;
    kept.phase[0][3] += 5; // the engineer's, not the finder's
    ASSERT_TRUE(archive.AddMarkers(id, kept, QStringLiteral("hand"),
                                   QDateTime::currentDateTimeUtc(), {true, false, false}));
    ASSERT_TRUE(archive.SetBaseline(id, true));
    const auto check = [&](const std::array<PhaseValues, 3>& phases) {
        EXPECT_EQ(phases[0].t, kept.phase[0]) << "phase A as kept";
        for (int p : {1, 2}) {
            EXPECT_TRUE(phases[p].found) << "phase " << p;
            EXPECT_EQ(phases[p].t, found[p]->t) << "phase " << p;
        }
    };
    {
        SCOPED_TRACE("archived tests");
        TFrmSummary* summary = window->SummariseArchived({id});
        ASSERT_TRUE(summary);
        check(summary->Pages().campaign.tests[0].phases);
    }
    {
        SCOPED_TRACE("a folder");
        ASSERT_TRUE(QDir().mkpath(FilePath("campaign")));
        ASSERT_TRUE(WriteTestFile(FilePath("campaign/t.cty"), tap));
        TFrmSummary* summary = window->SummariseFolder(FilePath("campaign"));
        ASSERT_TRUE(summary);
        check(summary->Pages().campaign.tests[0].phases);
    }
    {
        SCOPED_TRACE("the archive's baselines");
        const QList<TestToJudge> baselines =
            window->Session().ArchivedBaselines({}, QStringLiteral("北郊站"));
        ASSERT_EQ(baselines.size(), 1);
        EXPECT_EQ(baselines[0].markers.phase[0], kept.phase[0]);
        EXPECT_EQ(baselines[0].found, (std::array<bool, 3>{true, true, true}));
        EXPECT_EQ(baselines[0].markers.phase[1], found[1]->t);
    }
}
