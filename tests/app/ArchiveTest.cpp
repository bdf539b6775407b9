// The archive beside the window: what is opened or saved is kept once,
// moved markers come back, "测试档案" opens a test; a broken archive is said
// once and stands in nothing's way.
#include "MainWindowFixture.h"

#include "Archive.h"
#include "ArchiveModel.h"
#include "ChartPicture.h"
#include "Helpers.h"
#include "Screenshot.h"
#include "SimCampaign.h"
#include "SummaryPlots.h"
#include "TestBody.h"
#include "UDlgArchive.h"
#include "UDlgSummary.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

namespace {

// Gives the whole file, or empty bytes when it cannot be opened, so a missing file compares equal
// to an empty one.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tap change on all three phases at 50..60..64..72 ms.
QString WriteTapChange(const QString& path) {
    // Each sample k (1-based) takes the level of the stage it has reached, counted as the edges at
    // or before k. So k = 499 gives 300, k = 500 gives 800, k = 600 gives 550 and k = 720 gives
    // 310, the same on all three phases.
    TestRecord r;
    const int edges[4] = {500, 600, 640, 720};
    const int levels[5] = {300, 800, 550, 820, 310};
    for (int p : {kPhaseA, kPhaseB, kPhaseC})
        for (int k = 1; k <= kSampleCount; ++k) {
            int stage = 0;
            while (stage < 4 && k >= edges[stage])
                ++stage;
            r.WaveOf(p)[k - 1] = levels[stage];
        }
    // An EXPECT, since the helper returns a value; the path is returned even when writing failed.
    EXPECT_TRUE(WriteTestFile(path, r));
    return path;
}

} // namespace

// The test sets `answer` before each click; opening the same file twice must leave one archived
// test with source "file".
TEST_F(MainWindowTest, OpenedAndSavedTestsAreKeptOnce) {
    ASSERT_TRUE(window->Session().TestArchive());
    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    window->BtnOpen->click();
    // The id is taken from the file's bytes, so the saved copy below matches the test already
    // archived instead of adding a second one.
    const QString id = TestId(Bytes(answer));
    EXPECT_EQ(window->Session().ShownId(), id);
    QList<ArchivedTest> kept = window->Session().TestArchive()->List({});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].source, u"file");
    EXPECT_EQ(kept[0].file, QFileInfo(answer).absoluteFilePath());

    answer = FilePath("copy.cty");
    window->BtnSave->click();
    kept = window->Session().TestArchive()->List({});
    ASSERT_EQ(kept.size(), 1) << "the same bytes: the same test";
    EXPECT_EQ(kept[0].file, QFileInfo(answer).absoluteFilePath()) << "seen last there";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, MovedMarkersAreKeptAndComeBack) {
    answer = WriteTapChange(FilePath("t.cty"));
    window->BtnOpen->click();
    ASSERT_FALSE(window->Session().ShownId().isEmpty());
    const QString id = window->Session().ShownId();
    // Ctrl+M places the markers automatically; the next check only makes sure they left their
    // starting positions {100, 200, 300, 400}.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier); // 自动定位
    const TransitionMarkers placed = window->Session().Markers().Value();
    ASSERT_NE(placed.phase[0], (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_FALSE(window->Session().TestArchive()->LatestMarkers(id))
        << "kept after a second of quiet";
    // A wait of 1.3 s covers the second of quiet after which the move is written, and it is then
    // kept with its "auto" origin.
    QTest::qWait(1300);
    const auto kept = window->Session().TestArchive()->LatestMarkers(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->markers, placed);
    EXPECT_EQ(kept->how, u"auto");

    // Opened again the markers start where they always start; Ctrl+R puts
    // the kept ones back.
    window->BtnOpen->click();
    EXPECT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_TRUE(window->StatusPanels[1]->text().contains(u"Ctrl+R"))
        << "the kept markers are offered";
    KeepScreenshot(window.get(), "main-kept-markers-offered.png");
    // Ctrl+R brings the kept markers back and says so in status panel 1; after another quiet wait
    // the history still has 3 entries.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window->Session().Markers().Value(), placed);
    EXPECT_EQ(window->StatusPanels[1]->text(), u"已恢复标记");
    QTest::qWait(1300);
    EXPECT_EQ(window->Session().TestArchive()->History(id)->size(), 3)
        << "restoring is no new move";

    // A pending move is kept when the window goes.
    window->BtnAutoMarkers->click();
    // The inversion toggle and the second automatic placement end on the same markers, so closing
    // the window right away writes no new revision.
    window->cbInverted->click(); // markers back at the start, results follow
    window->BtnAutoMarkers->click();
    window.reset();
    // Once the window is gone, the archive is opened straight from its file to see what was
    // written on close.
    auto archive = Archive::Open(*ParseArchiveLocation(FilePath("archive.sqlite")));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->History(id)->size(), 3) << "the same markers: no revision";
}

TEST_F(MainWindowTest, TheArchiveWindowOpensATestWithItsMarkers) {
    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    const QString id = window->Session().ShownId();
    TransitionMarkers marks = window->Session().Markers().Value();
    marks.phase[0] = {40, 250, 350, 500};
    // Markers kept by hand for the first test, so that opening it from the archive can show
    // whether they are restored.
    ASSERT_TRUE(window->Session().TestArchive()->AddMarkers(id, marks, QStringLiteral("hand")));
    // Another test on display, then the archive's.
    answer = WriteTest("other.cty", 1, 0);
    window->BtnOpen->click();
    // Ctrl+D opens the archive window, which lists both opened tests.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    EXPECT_TRUE(archiveWindow->isVisible());
    ASSERT_EQ(archiveWindow->Model().rowCount(), 2);
    KeepScreenshot(archiveWindow, "archive-window.png");
    // With true the kept markers come back; with false the test opens with the default markers.
    EXPECT_TRUE(window->OpenArchivedTest(id, true));
    EXPECT_EQ(window->Session().Markers().Value(), marks);
    KeepScreenshot(window.get(), "main-restored.png");
    EXPECT_EQ(Box("EdtAT1"), u"21.0");
    EXPECT_TRUE(window->OpenArchivedTest(id, false));
    EXPECT_EQ(window->Session().Markers().Value().phase[0],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_TRUE(Record().HasData);
}

// Run with an archive that is no archive: the window says so once, and
// opening and saving work as ever; the file is left for rescue.
class BrokenArchiveTest : public MainWindowTest {
protected:
    // The non-SQLite file is written before the fixture's SetUp, so the window starts with it in
    // place; the tests check afterwards that its 8192 bytes are untouched.
    void SetUp() override {
        QFile file(folder.filePath("archive.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        MainWindowTest::SetUp();
    }
};

TEST_F(BrokenArchiveTest, SaysSoOnceAndGetsOutOfTheWay) {
    // Without an archive, the only sign is the LblArchive tooltip: opening and saving still work,
    // the save writes a full kTestFileSize file, and no message box appears.
    EXPECT_FALSE(window->Session().TestArchive());
    const QLabel* trouble = window->findChild<QLabel*>(QStringLiteral("LblArchive"));
    ASSERT_TRUE(trouble);
    EXPECT_TRUE(trouble->toolTip().startsWith(u"测试档案不可用："))
        << trouble->toolTip().toStdString();
    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    EXPECT_TRUE(Record().HasData);
    answer = FilePath("saved.cty");
    window->BtnSave->click();
    EXPECT_EQ(Bytes(answer).size(), kTestFileSize);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Bytes(FilePath("archive.sqlite")), QByteArray(8192, 'x'));
}

// The archive's trouble and "设备已断开！" are both there to read.
TEST_F(BrokenArchiveTest, ItsTroubleStandsBesideTheLinkState) {
    ASSERT_FALSE(window->Session().TestArchive());
    QLabel* link = window->StatusPanels[0];
    auto* mark = window->findChild<QLabel*>(QStringLiteral("LblArchive"));
    ASSERT_TRUE(mark);
    // An empty current message means no temporary status text covers the permanent panels.
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "nothing drawn over the panels";
    for (QLabel* label : {link, mark}) {
        EXPECT_TRUE(label->isVisible());
        // Each label must be at least as wide as its text, and the two must not overlap.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    EXPECT_EQ(link->text(), u"设备已断开！");
    EXPECT_FALSE(link->geometry().intersects(mark->geometry()));
    EXPECT_TRUE(mark->toolTip().startsWith(u"测试档案不可用：")) << mark->toolTip().toStdString();
    EXPECT_TRUE(mark->toolTip().contains(u"archive.sqlite"));
    KeepScreenshot(window.get(), "status-archive-trouble.png");
}

TEST_F(MainWindowTest, TheRestoreChoiceOpensWithTheKeptMarkers) {
    answer = WriteTapChange(FilePath("t.cty"));
    window->BtnOpen->click();
    TransitionMarkers marks = window->Session().Markers().Value();
    marks.phase[1] = {480, 610, 650, 700};
    ASSERT_TRUE(window->Session().TestArchive()->AddMarkers(window->Session().ShownId(), marks,
                                                            QStringLiteral("hand")));
    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    // Checking cbRestore makes the next Open apply the markers kept for that test.
    archiveWindow->cbRestore->setChecked(true);
    window->BtnOpen->click();
    EXPECT_EQ(window->Session().Markers().Value(), marks);
    // Kept in the settings file, in a section of its own.
    window.reset();
    QFile settings(FilePath("SystemFile.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The choice is written on close as a section of its own, with CRLF line ends.
    EXPECT_TRUE(settings.readAll().contains("[Archive]\r\nRestoreMarkers=1\r\n"));
}

// "汇总" over the archive: the simulator's campaign of one tap changer, its
// slow phase marked in the table, written out, and a tap opened from it.
TEST_F(MainWindowTest, TheSummaryOfArchivedTapsMarksTheFaultyOne) {
    // A slow B phase (phase 2) in test 5; the twenty taps are added with place 北郊站 as history
    // tests of the first campaign.
    const QList<SimCampaignFault> faults = {{SimCampaignFault::SlowPhase, 5, 2}};
    for (int k = 1; k <= kSimCampaignTests; ++k) {
        TestRecord r;
        r.params.iTestStep = CampaignTestOf(1, k).step;
        r.strTestAdd.SetText(QStringLiteral("北郊站"));
        for (int phase = 1; phase <= 3; ++phase) {
            const auto samples = CampaignSamples(1, phase, k, faults);
            std::copy(samples.begin(), samples.end(), r.WaveOf(phase).begin());
        }
        ASSERT_EQ(window->Session()
                      .TestArchive()
                      ->Add(EncodeTestFile(r), TestSource::History, {})
                      .outcome,
                  AddOutcome::Added);
    }
    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    // The summary has one row per campaign test; row index 4 is the fifth test.
    archiveWindow->BtnSummary->click();
    auto* summary = window->findChild<TFrmSummary*>();
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->Grid->rowCount(), 20);
    KeepScreenshot(summary, "summary-window.png");
    // 4 -> 5 is the fifth row; B T2 its column 1 + 6 + 1.
    EXPECT_EQ(summary->Grid->item(4, 0)->text(), u"4 -> 5");
    // The slow value is marked bold with a tooltip naming the phase, the test's verdict column
    // says 不合格, and the row above stays plain.
    QTableWidgetItem* slow = summary->Grid->item(4, 8);
    EXPECT_TRUE(slow->font().bold());
    EXPECT_TRUE(slow->toolTip().startsWith(u"B相：T2 = ")) << slow->toolTip().toStdString();
    EXPECT_EQ(summary->Grid->item(4, 19)->text(), u"不合格");
    EXPECT_FALSE(summary->Grid->item(3, 8)->font().bold());
    EXPECT_TRUE(summary->LblVerdict->text().contains(u"不合格 1 次"));
    EXPECT_TRUE(summary->BtnExportClick(FilePath("s.pdf")));
    EXPECT_TRUE(summary->BtnExportClick(FilePath("s.json")));
    EXPECT_TRUE(summary->BtnExportClick(FilePath("s.xlsx")));
    // An unsupported extension fails with a single warning, while pdf, json and xlsx are written
    // without a message.
    EXPECT_FALSE(summary->BtnExportClick(FilePath("s.txt")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(icons, std::vector<MsgIcon>{MsgIcon::Warning});
    // A name typed without an extension takes the chosen entry's.
    EXPECT_TRUE(summary->BtnExportClick(FilePath("typed"), QStringLiteral("CSV(*.csv)")));
    EXPECT_TRUE(QFileInfo::exists(FilePath("typed.csv")));
    EXPECT_EQ(messages.size(), 1);
    // Double-clicking a row opens that archived test in the main window and sets its step.
    emit summary->Grid->cellDoubleClicked(4, 0);
    EXPECT_EQ(window->Session().ShownId(), summary->Pages().campaign.tests[4].id);
    EXPECT_EQ(window->cbTestStep->currentIndex(), 9);
}

// A baseline: marked in the archive window, compared in the summary (and
// chosen again there), drawn under the shown test and judged in the status bar.
TEST_F(MainWindowTest, ABaselineIsMarkedComparedAndDrawnUnderTheShownTest) {
    Archive& archive = *window->Session().TestArchive();
    // A sound fifth tap of seed 1, marked below as the archive's baseline through the archive
    // window's first row.
    const QString sound = archive.Add(EncodeTestFile(CampaignTap(1, 5)), TestSource::File, {}).id;
    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    archiveWindow->SelectRow(0);
    ASSERT_TRUE(archiveWindow->BtnBaselineClick());
    EXPECT_EQ(archiveWindow->Model()
                  .data(archiveWindow->Model().index(0, ArchiveModel::Baseline), Qt::DisplayRole)
                  .toString(),
              u"基准");
    // This year's campaign, its B phase slow at 4 -> 5 (the fifth test).
    const QList<SimCampaignFault> faults = {{SimCampaignFault::SlowPhase, 5, 2}};
    QStringList ids;
    for (int k = 1; k <= kSimCampaignTests; ++k)
        ids << archive.Add(EncodeTestFile(CampaignTap(7, k, faults)), TestSource::History, {}).id;
    TFrmSummary* summary = window->SummariseArchived(ids);
    ASSERT_TRUE(summary);
    // Reads the summary's pages on every call, so it reflects the latest baseline choice; each
    // rule is written as "step phase value", for example "4 -> 5 B T2".
    const auto baselineRules = [&] {
        QStringList rules;
        for (const JudgedTest& t : summary->Pages().campaign.tests)
            for (const Finding& f : t.findings)
                if (f.rule == u"baseline")
                    rules << StepText(t.step) + u' ' + QChar(u'A' + f.phase) + u' ' + f.value;
        return rules;
    };
    EXPECT_EQ(summary->Pages().baselines.size(), 1);
    EXPECT_TRUE(baselineRules().contains(u"4 -> 5 B T2"))
        << baselineRules().join(u',').toStdString();
    EXPECT_TRUE(summary->LblChoices->text().contains(u"档案中标记的基准") ||
                summary->LblChoices->text().contains(u"1 次测试"));
    summary->Tabs->setCurrentWidget(summary->Plots);
    KeepScreenshot(summary, "summary-plots.png");
    // Choosing no baseline removes every baseline finding and names the choice as 无.
    summary->SetBaselines({}, QStringLiteral("无"));
    EXPECT_TRUE(baselineRules().isEmpty());
    EXPECT_TRUE(summary->LblChoices->text().startsWith(u"基准：无"));
    // The maker's range from a profile: every T above 1 ms is out of it.
    QFile profile(FilePath("maker.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[Maker]\r\nTMax=1\r\n");
    profile.close();
    // A profile with TMax=1 makes every test fail; a missing profile is refused with one message,
    // and the default profile brings back the single failure.
    ASSERT_TRUE(summary->LoadProfile(profile.fileName()));
    EXPECT_EQ(summary->Pages().campaign.overall, Verdict::Fail);
    EXPECT_TRUE(summary->LblVerdict->text().contains(u"不合格 20 次"));
    EXPECT_FALSE(summary->LoadProfile(FilePath("none.ini")));
    EXPECT_EQ(messages.size(), 1);
    summary->UseDefaultProfile();
    EXPECT_TRUE(summary->LblVerdict->text().contains(u"不合格 1 次"));

    // The slow tap in the main window against the archive's baseline of its step.
    emit summary->Grid->cellDoubleClicked(4, 0);
    window->BtnAutoMarkers->click();
    ASSERT_TRUE(window->Session().CompareWithArchive());
    EXPECT_TRUE(window->LblBaseline->isVisibleTo(window.get()));
    EXPECT_TRUE(
        window->LblBaseline->property("verdict").toString().startsWith(u"与基准不同：B相 T2"))
        << window->LblBaseline->property("verdict").toString().toStdString();
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(window->ChartA->BaselineSeries(p)->data()->isEmpty());
    // Kept to check later that the comparison leaves the test's own results unchanged.
    const QString resultsBefore = window->ResultBoxes[0]->text();
    window->ChartA->replot(QCustomPlot::rpImmediateRefresh);
    KeepScreenshot(window.get(), "baseline-overlay.png");
    // The specified picture of the chart is of the test alone.
    const QImage withOverlay = window->ChartA->grab().toImage();
    window->ChartA->ShowBaseline(false);
    const QImage alone = window->ChartA->grab().toImage();
    window->ChartA->ShowBaseline(true);
    EXPECT_NE(withOverlay, alone);
    EXPECT_EQ(ChartPictureOf(*window->ChartA), alone);
    // A sound tap of the same step is like its baseline.
    TFrmSummary* again = window->SummariseArchived(ids);
    // The fourth tap (3 -> 4) has no baseline in the archive, so its verdict says so; going back
    // to the fifth finds the baseline again.
    emit again->Grid->cellDoubleClicked(3, 0);
    EXPECT_EQ(window->cbTestStep->currentIndex(), CampaignTestOf(7, 4).step);
    EXPECT_TRUE(window->LblBaseline->property("verdict").toString().contains(u"没有"))
        << "no baseline of 3 -> 4 in the archive";
    emit again->Grid->cellDoubleClicked(4, 0);
    window->BtnAutoMarkers->click();
    EXPECT_TRUE(window->LblBaseline->property("verdict").toString().startsWith(u"与基准不同"))
        << "back on 4 -> 5, its baseline again";
    EXPECT_EQ(window->ResultBoxes[0]->text(), resultsBefore) << "the results are the test's own";
    // Ending the comparison hides the verdict label and empties the overlay.
    window->Session().EndComparison();
    EXPECT_FALSE(window->LblBaseline->isVisibleTo(window.get()));
    EXPECT_TRUE(window->ChartA->BaselineSeries(0)->data()->isEmpty());

    // A sound tap against a sound baseline file of its step.
    ASSERT_TRUE(WriteTestFile(FilePath("base.cty"), CampaignTap(1, 5)));
    // Two sound fifth taps from different seeds are compared as files and agree; a missing
    // baseline file is refused.
    ASSERT_TRUE(WriteTestFile(FilePath("tap.cty"), CampaignTap(3, 5)));
    ASSERT_TRUE(window->OpenTestFile(FilePath("tap.cty")));
    window->BtnAutoMarkers->click();
    ASSERT_TRUE(window->Session().CompareWithFile(FilePath("base.cty")));
    EXPECT_EQ(window->LblBaseline->property("verdict").toString(), u"与基准一致");
    EXPECT_FALSE(window->Session().CompareWithFile(FilePath("none.cty")));
}

// "汇总文件夹": the tests of a folder, a baseline read from another.
TEST_F(MainWindowTest, AFolderIsSummarisedAgainstABaselineFolder) {
    const QList<SimCampaignFault> faults = {{SimCampaignFault::SlowPhase, 5, 2}};
    ASSERT_TRUE(QDir().mkpath(FilePath("campaign/down")) && QDir().mkpath(FilePath("base")));
    // Tests 1..10 go into campaign/ and 11..20 into campaign/down/: k = 3 gives campaign/t3.cty,
    // and k = 12 gives campaign/down/t12.cty. The summary's 20 rows show the subfolder is read
    // too.
    for (int k = 1; k <= kSimCampaignTests; ++k)
        ASSERT_TRUE(WriteTestFile(FilePath(QStringLiteral("campaign/%1t%2.cty")
                                               .arg(k > 10 ? QStringLiteral("down/") : QString())
                                               .arg(k)),
                                  CampaignTap(7, k, faults)));
    ASSERT_TRUE(WriteTestFile(FilePath("base/b5.cty"), CampaignTap(1, 5)));
    QFile junk(FilePath("base/junk.cty"));
    // A five-byte file is not a test, so only b5.cty becomes a baseline.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("short") == 5);
    junk.close();
    TFrmSummary* summary = window->SummariseFolder(FilePath("campaign"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->Grid->rowCount(), 20);
    EXPECT_TRUE(summary->Pages().baselines.isEmpty());
    ASSERT_TRUE(summary->LoadBaselines({FilePath("base")}));
    ASSERT_EQ(summary->Pages().baselines.size(), 1) << "the short file is not a test";
    QStringList rules;
    for (const Finding& f : summary->Pages().campaign.tests[4].findings)
        rules << f.rule;
    EXPECT_TRUE(rules.contains(u"baseline")) << rules.join(u',').toStdString();
    // A missing baseline folder fails with one message and keeps the baselines loaded before.
    EXPECT_FALSE(summary->LoadBaselines({FilePath("campaign/none")}));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(summary->Pages().baselines.size(), 1) << "the baselines before stay";
    emit summary->Grid->cellDoubleClicked(4, 0);
    EXPECT_EQ(window->cbTestStep->currentIndex(), CampaignTestOf(7, 5).step);
    // Summarising a folder that does not exist gives no window.
    EXPECT_EQ(window->SummariseFolder(FilePath("base/none")), nullptr);
}

// A test that fails by itself, or cannot be judged, becomes a baseline only
// when the user says so; a sound one is marked without a question.
TEST_F(MainWindowTest, MarkingADoubtfulBaselineAsksFirst) {
    Archive& archive = *window->Session().TestArchive();
    // HasData is set but the waveform holds no transition, so this test cannot be judged.
    TestRecord flat; // no transition anywhere: cannot be judged
    flat.HasData = true;
    const struct Case {
        TestRecord record;
        bool answer;
        const char* asked; // empty: no question
        bool marked;
    } cases[] = {
        {CampaignTap(1, 5), false, "", true},
        {CampaignTap(1, 5, {{SimCampaignFault::Interruption, 5, 1}}), false, "不合格", false},
        {CampaignTap(1, 5, {{SimCampaignFault::Interruption, 5, 1}}), true, "不合格", true},
        {flat, false, "无法判断", false},
    };
    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TestRecord record = c.record; // listed alone by its place
        // The case's index, from its address in the array, gives each case a place of its own,
        // bay0 to bay3, so filtering by place leaves that case's test alone in row 0.
        const QString place = QStringLiteral("bay%1").arg(&c - cases);
        record.strTestAdd.SetText(place);
        const QString id = archive.Add(EncodeTestFile(record), TestSource::File, {}).id;
        archiveWindow->EdtPlace->setText(place);
        archiveWindow->Refresh();
        archiveWindow->SelectRow(0);
        QStringList asked;
        // The question sink is swapped for one that records each question and answers with the
        // case's choice; the previous sink is put back right after the click.
        const QuestionSink saved = SetQuestionSink([&](const QString& text) {
            asked << text;
            return c.answer;
        });
        EXPECT_EQ(archiveWindow->BtnBaselineClick(), c.marked);
        SetQuestionSink(saved);
        // An empty `asked` expects no question; otherwise exactly one, naming the reason.
        EXPECT_EQ(asked.size(), *c.asked ? 1 : 0);
        if (!asked.isEmpty()) {
            EXPECT_TRUE(asked[0].startsWith(u"下列测试本身不合格或无法判断") &&
                        asked[0].contains(QString::fromUtf8(c.asked)))
                << asked[0].toStdString();
        }
        ArchiveFilter which;
        which.ids = {id};
        // The archive, filtered to this id, must record the baseline flag exactly when the click
        // reported marking it.
        EXPECT_EQ(archive.List(which).value(0).baseline, c.marked);
    }
}
