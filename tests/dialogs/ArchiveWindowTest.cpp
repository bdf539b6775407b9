// "测试档案": its filters, its sorting by the archive, opening, annotating
// and writing tests out; tests changed apart in two archives marked, and the
// value that stands picked.
#include "ArchiveModel.h"
#include "ArchiveSync.h"
#include "Message.h"
#include "SampleTests.h"
#include "Screenshot.h"
#include "TestBody.h"
#include "UDlgArchive.h"
#include "UDlgConflicts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder holding the archive "a.sqlite" with three sample tests,
// and a window over that archive whose open callback records "id marks" in opened_.
class ArchiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        archive_ = Archive::Open(*ParseArchiveLocation(folder_.filePath("a.sqlite")));
        ASSERT_TRUE(archive_);
        struct Row {
            const char *place, *user, *time;
            int step;
        };
        // Two tests at one station on the same day by different testers, with steps 9 and 8, and
        // one at another station a year earlier with step 9. The filter and sort expectations
        // follow from these rows.
        const Row rows[] = {{"北郊站", "王工", "2026-05-04 10:20:30", 9},
                            {"北郊站", "李工", "2026-05-04 11:00:00", 8},
                            {"西山站", "王工", "2025-03-01 09:00:00", 9}};
        // A seed that grows with each row gives each test distinct bytes, and bytes_[i] belongs to
        // rows[i].
        unsigned seed = 0;
        for (const Row& r : rows) {
            bytes_ << SampleTestBytes(seed++, QString::fromUtf8(r.place), QString::fromUtf8(r.user),
                                      r.step, QString::fromLatin1(r.time));
            ASSERT_EQ(archive_->Add(bytes_.back(), TestSource::File, {}).outcome,
                      AddOutcome::Added);
        }
        window_ = std::make_unique<TFrmArchive>(*archive_, [this](const QString& id, bool marks) {
            opened_ << QStringLiteral("%1 %2").arg(id).arg(marks);
        });
    }
    // The date part (first ten characters) of each row's time, in the model's current row order.
    QStringList Times() const {
        QStringList times;
        for (int row = 0; row < window_->Model().rowCount(); ++row)
            times << window_->Model().TestAt(row).time.left(10);
        return times;
    }

    // Declared first, so it is destroyed last, after the window and archive that use files inside
    // it.
    QTemporaryDir folder_;
    std::unique_ptr<Archive> archive_;
    QList<QByteArray> bytes_;
    std::unique_ptr<TFrmArchive> window_;
    QStringList opened_;
};

TEST_F(ArchiveWindow, FiltersAndSortsThroughTheArchive) {
    EXPECT_EQ(Times(), (QStringList{"2026-05-04", "2026-05-04", "2025-03-01"})) << "newest first";
    EXPECT_EQ(window_->LblCount->text(), u"共 3 次测试");
    struct Case {
        const char* name;
        std::function<void(TFrmArchive&)> set;
        QStringList times;
    };
    // Each case builds a fresh window, so one case's filter does not carry into the next.
    const Case cases[] = {
        {"place",
         [](TFrmArchive& w) { w.EdtPlace->setText(QStringLiteral("西山")); },
         {"2025-03-01"}},
        {"tester",
         [](TFrmArchive& w) { w.EdtUser->setText(QStringLiteral("李")); },
         {"2026-05-04"}},
        {"dates",
         [](TFrmArchive& w) {
             w.EdtFrom->setDate(QDate(2025, 1, 1));
             w.EdtTo->setDate(QDate(2025, 12, 31));
             w.cbDates->setChecked(true);
         },
         {"2025-03-01"}},
        {"step 9 (4 -> 5)",
         [](TFrmArchive& w) { w.cbStep->setCurrentIndex(1 + 9); },
         {"2026-05-04", "2025-03-01"}},
        {"down", [](TFrmArchive& w) { w.cbDirection->setCurrentIndex(2); }, {"2026-05-04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrmArchive window(*archive_, {});
        c.set(window);
        window.Refresh(); // typing waits for a pause
        QStringList times;
        for (int row = 0; row < window.Model().rowCount(); ++row)
            times << window.Model().TestAt(row).time.left(10);
        EXPECT_EQ(times, c.times);
    }
    // A click on the time header turns the order round.
    window_->Grid->horizontalHeader()->sectionClicked(ArchiveModel::Time);
    // One click turns the default newest-first order into oldest first.
    EXPECT_EQ(Times().first(), u"2025-03-01");
    window_->Grid->horizontalHeader()->sectionClicked(ArchiveModel::Place);
    EXPECT_EQ(window_->Model().TestAt(2).place, u"西山站");
}

TEST_F(ArchiveWindow, OpensAnnotatesAndWritesTestsOut) {
    // In the default order, row 2 is the 2025 test, the one built from bytes_[2].
    window_->SelectRow(2);
    window_->BtnOpenClick(false);
    // arg(bool) writes false as 0 and true as 1, hence " 0" and " 1" in opened_.
    window_->BtnOpenClick(true);
    const QString id = TestId(bytes_[2]);
    EXPECT_EQ(opened_, (QStringList{id + " 0", id + " 1"}));

    EXPECT_TRUE(window_->AnnotateSelected({QStringLiteral("西山站1号主变 OLTC"), {}, {}}));
    EXPECT_EQ(archive_->LatestAnnotation(id)->device, u"西山站1号主变 OLTC");
    // The device filter matches part of the annotated device, so only that row remains.
    window_->EdtDevice->setText(QStringLiteral("1号主变"));
    window_->Refresh();
    ASSERT_EQ(window_->Model().rowCount(), 1);
    EXPECT_EQ(window_->Model()
                  .data(window_->Model().index(0, ArchiveModel::Device), Qt::DisplayRole)
                  .toString(),
              QStringLiteral("西山站1号主变 OLTC"));

    // Clearing the filter and refreshing brings all three rows back before selectAll.
    window_->EdtDevice->clear();
    window_->Refresh();
    window_->Grid->selectAll();
    const QString out = folder_.filePath("out");
    QDir().mkpath(out);
    window_->BtnExportClick(out);
    window_->BtnExportClick(out); // again: new names beside, nothing replaced
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    // The names come from each test's time with ":" turned into "-". A second export adds " (2)".
    // Sorted by name, the " (2)" file comes first because a space sorts before ".".
    EXPECT_EQ(files, (QStringList{"2025-03-01 09-00-00 (2).cty", "2025-03-01 09-00-00.cty",
                                  "2026-05-04 10-20-30 (2).cty", "2026-05-04 10-20-30.cty",
                                  "2026-05-04 11-00-00 (2).cty", "2026-05-04 11-00-00.cty"}));
    QFile back(QDir(out).filePath("2025-03-01 09-00-00.cty"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The written file holds exactly the bytes the archive was given.
    EXPECT_EQ(back.readAll(), bytes_[2]);
}

// Two laptops set the report and phase A's markers of one test apart; the
// fleet's archive marks it, lists it alone on request, and the engineer picks.
TEST_F(ArchiveWindow, ConflictsAreMarkedListedAndSettledByAPick) {
    QStringList said;
    const MessageSink saved = SetMessageSink([&](const QString& text, MsgIcon) { said << text; });
    const QString id = TestId(bytes_[1]);
    // Another archive file gets the same test, markers for phase A with the given t1 and the given
    // report, so that copying it in makes those two fields conflict.
    const auto laptop = [&](const char* name, const char* report, int t1) {
        auto other = Archive::Open(*ParseArchiveLocation(folder_.filePath(name)));
        EXPECT_TRUE(other);
        EXPECT_EQ(other->Add(bytes_[1], TestSource::File, {}).outcome, AddOutcome::Added);
        TransitionMarkers m;
        // A t1 of 500 shows in the choices as "t1 50.0", and 510 as "t1 51.0".
        m.phase[0] = {t1, 600, 650, 720};
        EXPECT_TRUE(other->AddMarkers(id, m, QStringLiteral("hand"),
                                      QDateTime::currentDateTimeUtc(), {true, false, false}));
        EXPECT_TRUE(other->Annotate(id, {{}, QString::fromUtf8(report), {}}));
        return other;
    };
    TransitionMarkers ours;
    ours.phase[0] = {500, 600, 650, 720};
    ASSERT_TRUE(archive_->AddMarkers(id, ours, QStringLiteral("auto"),
                                     QDateTime::currentDateTimeUtc(), {true, false, false}));
    ASSERT_TRUE(archive_->Annotate(id, {{}, QStringLiteral("R-100"), {}}));
    auto two = laptop("b.sqlite", "R-200", 510);
    // After the copy, phase A's markers and the report each hold two values, so the row shows two
    // conflicts.
    ASSERT_TRUE(CopyArchive(*two, *archive_, {}).ok);

    window_->Refresh();
    const ArchiveModel& model = window_->Model();
    ASSERT_EQ(model.rowCount(), 3);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex mark = model.index(row, ArchiveModel::Conflicts);
        const bool ours = model.TestAt(row).id == id;
        // Only the shared test's row carries the mark and a foreground colour.
        EXPECT_EQ(mark.data().toString(), ours ? QStringLiteral("冲突 2 项") : QString());
        EXPECT_EQ(mark.data(Qt::ForegroundRole).isValid(), ours);
    }
    KeepScreenshot(window_.get(), "archive-conflict-mark.png");
    window_->Grid->horizontalHeader()->sectionClicked(ArchiveModel::Conflicts);
    EXPECT_EQ(Times(), (QStringList{"2026-05-04", "2026-05-04", "2025-03-01"}))
        << "no order of its own: the order stays";
    window_->cbConflicts->setChecked(true);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.TestAt(0).id, id);
    EXPECT_FALSE(window_->BtnSettle->isEnabled());
    window_->SelectRow(0);
    EXPECT_TRUE(window_->BtnSettle->isEnabled());

    TFrmConflicts* dialog = window_->BtnSettleClick();
    ASSERT_TRUE(dialog);
    // The fields come in a set order: phase A's markers before the report.
    ASSERT_EQ(dialog->Picks().Fields().size(), 2);
    EXPECT_EQ(dialog->Picks().Fields()[0].field, u"markers.A");
    EXPECT_EQ(dialog->Picks().Fields()[1].field, u"report");
    ASSERT_EQ(dialog->Choices.size(), 2);
    QStringList values;
    for (const auto& field : dialog->Choices)
        for (QRadioButton* choice : field)
            values << choice->text();
    // Sorted so the check does not depend on the order of the buttons.
    values.sort();
    EXPECT_EQ(values, (QStringList{"R-100", "R-200", "t1 50.0  t2 60.0  t3 65.0  t4 72.0 mS",
                                   "t1 51.0  t2 60.0  t3 65.0  t4 72.0 mS"}));
    QStringList labels;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(u"本机测试档案"));
    EXPECT_TRUE(labels.contains(QStringLiteral("测试档案 ") + two->Origin().left(8)));
    EXPECT_TRUE(labels.contains(u"手动") && labels.contains(u"自动定位"));
    EXPECT_FALSE(dialog->BtnOk->isEnabled()) << "nothing picked yet";
    KeepScreenshot(dialog, "archive-conflict-pick.png");

    // R-200 stands; phase A stays in conflict.
    const int r200 = dialog->Choices[1][0]->text() == u"R-200" ? 0 : 1;
    dialog->Choices[1][r200]->click();
    ASSERT_TRUE(dialog->BtnOk->isEnabled());
    // QPointer turns null if the dialog is deleted on OK, so either a deleted or a hidden dialog
    // passes.
    QPointer<TFrmConflicts> closing(dialog);
    dialog->BtnOk->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closing.isNull() || !closing->isVisible());
    EXPECT_EQ(archive_->LatestAnnotation(id)->report, u"R-200");
    // Only phase A is still in conflict.
    EXPECT_EQ(archive_->Conflicts(id)->size(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, ArchiveModel::Conflicts).data().toString(), u"冲突 1 项");

    // A third value of phase A arrives while the engineer picks: nothing is
    // settled over a value not shown; the choice is shown again.
    window_->SelectRow(0);
    dialog = window_->BtnSettleClick();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->Choices.size(), 1);
    dialog->Choices[0][0]->click();
    // 520 reaches the archive after the pick; the R-300 report conflicts with R-200 again.
    auto three = laptop("c.sqlite", "R-300", 520);
    ASSERT_TRUE(CopyArchive(*three, *archive_, {}).ok);
    const qsizetype revisions = archive_->History(id)->size();
    // OK is refused because the conflicts have changed: one message, no new history, and the
    // dialog is rebuilt with three values for phase A.
    EXPECT_FALSE(dialog->BtnOkClick());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(u"冲突在此期间已有变化")) << said[0].toStdString();
    EXPECT_EQ(archive_->History(id)->size(), revisions);
    ASSERT_EQ(dialog->Choices.size(), 2) << "phase A and the report again";
    EXPECT_EQ(dialog->Choices[0].size(), 3);

    // Another program holds the archive: said, and the window stays.
    dialog->Choices[0][2]->click();
    {
        // A separate connection takes the write lock on the same file with BEGIN IMMEDIATE, so an
        // archive opened with a short wait of 300 cannot write.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(folder_.filePath("a.sqlite"));
        ASSERT_TRUE(db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        auto shortWait = Archive::Open(*ParseArchiveLocation(folder_.filePath("a.sqlite")), nullptr,
                                       nullptr, {ArchiveAccess::Write, 300});
        ASSERT_TRUE(shortWait);
        // A second dialog with the same picks, over the archive that cannot write.
        TFrmConflicts locked(*shortWait, dialog->Picks(), QStringLiteral("t"));
        EXPECT_FALSE(locked.BtnOkClick());
        ASSERT_EQ(said.size(), 2);
        EXPECT_TRUE(said[1].startsWith(u"测试档案不能写入：")) << said[1].toStdString();
        // The rollback releases the lock. db goes out of scope before removeDatabase, which
        // expects no connection under that name still in use.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    // The original dialog, over an archive that can write again, now settles phase A.
    EXPECT_TRUE(dialog->BtnOkClick());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 1) << "the report is still in conflict";
    EXPECT_EQ(archive_->LatestMarkers(id)->markers.phase[0],
              (std::array<int, 4>{520, 600, 650, 720}));
    SetMessageSink(saved);
}

} // namespace
