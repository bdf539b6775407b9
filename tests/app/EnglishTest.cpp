// Under English every text the program shows or writes for a person is
// English: the window, its dialogs and messages, the report page, the
// workbooks and the summary. Only the test's own texts stay as they are.
#include "MainWindowFixture.h"

#include "Screenshot.h"

#include "Archive.h"
#include "ArchiveSync.h"
#include "ChartPicture.h"
#include "Language.h"
#include "ParamLists.h"
#include "PortNames.h"
#include "SimCampaign.h"
#include "SummaryWorkbook.h"
#include "UDlgArchive.h"
#include "UDlgConflicts.h"
#include "UDlgSetComm.h"
#include "UDlgSummary.h"
#include "UQRMain.h"
#include "Workbook.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// Han characters and the full-width punctuation Chinese texts use.
bool Chinese(const QString& text) {
    // A text counts as soon as one UTF-16 unit falls in one of the three ranges. An empty text
    // never counts.
    for (const QChar c : text)
        if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) ||
            (c.unicode() >= 0x3001 && c.unicode() <= 0x3011))
            return true;
    return false;
}

// Every text a window and its children show, with where it is.
QStringList ChineseIn(QWidget* root) {
    // Each entry carries the widget's object name, which kind of text it is, and the text, so a
    // failure points at the widget.
    QStringList found;
    const auto check = [&](const QObject* where, const QString& what, const QString& text) {
        if (Chinese(text))
            found << QStringLiteral("%1 %2: %3").arg(where->objectName(), what, text);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren does not include the root itself, so it is added in front to have its own title
    // and tooltip checked.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        check(w, QStringLiteral("title"), w->windowTitle());
        check(w, QStringLiteral("tip"), w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check(w, QStringLiteral("text"), b->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            check(w, QStringLiteral("text"), l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            check(w, QStringLiteral("title"), g->title());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                check(w, QStringLiteral("item"), c->itemText(i));
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                check(w, QStringLiteral("tab"), t->tabText(i));
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            check(w, QStringLiteral("text"), e->toPlainText());
        // Table views are checked through their model: every header, plus the display and tooltip
        // text of at most the first 40 rows of each column.
        if (auto* v = qobject_cast<QTableView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                check(w, QStringLiteral("header"),
                      v->model()->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < std::min(v->model()->rowCount(), 40); ++r) {
                    check(w, QStringLiteral("cell"), v->model()->index(r, c).data().toString());
                    check(w, QStringLiteral("cell tip"),
                          v->model()->index(r, c).data(Qt::ToolTipRole).toString());
                }
            }
        // For menus, each action's text is checked.
        if (auto* m = qobject_cast<QMenu*>(w))
            for (QAction* a : m->actions())
                check(w, QStringLiteral("menu"), a->text());
    }
    return found;
}

class EnglishWindow : public MainWindowTest {
protected:
    // English is installed before the base fixture builds the window, so every text is created in
    // English.
    void SetUp() override {
        ASSERT_TRUE(InstallLanguage(Language::English));
        MainWindowTest::SetUp();
    }
    // Chinese is reinstalled only after the window is gone, so tests that run later start from the
    // program's default language.
    void TearDown() override {
        MainWindowTest::TearDown();
        InstallLanguage(Language::Chinese);
    }
};

} // namespace

TEST(Language, TheLocaleOrAChoiceDecides) {
    // Each case gives LC_ALL, LC_MESSAGES and LANG. The first non-empty one decides, and only an
    // English locale gives English. For example, "C" in LC_ALL wins over en_US in LANG and gives
    // Chinese, and de_DE in LC_ALL gives Chinese too.
    struct Case {
        const char *all, *messages, *lang;
        Language expected;
    } cases[] = {
        {"", "", "", Language::Chinese},
        {"", "", "en_US.UTF-8", Language::English},
        {"", "", "en", Language::English},
        {"", "", "C.UTF-8", Language::Chinese},
        {"", "", "POSIX", Language::Chinese},
        {"", "", "zh_CN.UTF-8", Language::Chinese},
        {"C", "", "en_US.UTF-8", Language::Chinese},
        {"", "en_GB.UTF-8", "zh_CN.UTF-8", Language::English},
        {"en_US.UTF-8", "zh_CN.UTF-8", "", Language::English},
        {"de_DE.UTF-8", "", "en_US.UTF-8", Language::Chinese},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageOfLocale(QString::fromLatin1(c.all), QString::fromLatin1(c.messages),
                                   QString::fromLatin1(c.lang)),
                  c.expected)
            << c.all << "|" << c.messages << "|" << c.lang;
    // An explicit first choice beats the second. With no first choice the second is used, and "EN"
    // is read regardless of case. An unknown name such as "fr" gives nothing.
    EXPECT_EQ(ChooseLanguage(QStringLiteral("en"), QStringLiteral("zh")), Language::English);
    EXPECT_EQ(ChooseLanguage(std::nullopt, QStringLiteral("EN")), Language::English);
    EXPECT_EQ(ChooseLanguage(QStringLiteral("zh"), QStringLiteral("en")), Language::Chinese);
    EXPECT_FALSE(LanguageNamed(QStringLiteral("fr")));
}

TEST(Language, ChineseIsTheProgramsOwnAndComesBack) {
    // After switching to English and back, the title must equal the one read before, not just some
    // Chinese title.
    const QString before = AppTitle();
    ASSERT_TRUE(InstallLanguage(Language::English));
    EXPECT_EQ(AppTitle(), u"OLTC Transition Tester 1.2");
    EXPECT_EQ(SampleLengthItems(), (QStringList{"None", "Low", "Medium", "High"}));
    InstallLanguage(Language::Chinese);
    EXPECT_EQ(AppTitle(), before);
    EXPECT_EQ(AppTitle(), u"有载分接开关测试仪1.2");
    EXPECT_EQ(SampleLengthItems()[2], u"中");
}

TEST_F(EnglishWindow, NoChineseReachesTheWindowItsDialogsAndWhatItWrites) {
    // A campaign whose own texts are ASCII; one tap slow, so findings are said.
    Archive& archive = *window->Session().TestArchive();
    // Every record's own texts are ASCII, so any Chinese found later came from the program. The
    // slow-phase fault makes the summary state findings.
    const QList<SimCampaignFault> faults = {{SimCampaignFault::SlowPhase, 5, 2}};
    QStringList ids;
    for (int k = 1; k <= kSimCampaignTests; ++k) {
        TestRecord r;
        r.params.iTestStep = CampaignTestOf(1, k).step;
        r.strTestAdd.SetText(QStringLiteral("Bay 7"));
        r.strTestUser.SetText(QStringLiteral("Wang"));
        // Each record's time differs in its minute, which is the record's number padded to two
        // digits.
        r.strTestTime.SetText(QStringLiteral("2026-06-01 10:%1:00").arg(k, 2, 10, QChar(u'0')));
        for (int phase = 1; phase <= 3; ++phase) {
            const auto samples = CampaignSamples(1, phase, k, faults);
            std::copy(samples.begin(), samples.end(), r.WaveOf(phase).begin());
        }
        ids << archive.Add(EncodeTestFile(r), TestSource::History, {}).id;
    }
    EXPECT_TRUE(ChineseIn(window.get()).isEmpty())
        << ChineseIn(window.get()).join(u'\n').toStdString();

    window->OpenArchivedTest(ids[4], false);
    window->BtnAutoMarkers->click();
    // With no baseline marked, the comparison must tell the operator so, in English.
    window->Session().CompareWithArchive(); // none marked: said so
    EXPECT_TRUE(ChineseIn(window.get()).isEmpty())
        << ChineseIn(window.get()).join(u'\n').toStdString();
    KeepScreenshot(window.get(), "english-window.png");

    // A message box's text.
    answer = FilePath("missing.cty");
    window->BtnOpen->click();
    ASSERT_FALSE(messages.isEmpty());
    for (const QString& m : messages)
        EXPECT_FALSE(Chinese(m)) << m.toStdString();

    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    EXPECT_TRUE(ChineseIn(archiveWindow).isEmpty())
        << ChineseIn(archiveWindow).join(u'\n').toStdString();

    TFrmSummary* summary = window->SummariseArchived(ids);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->MemoFindings->toPlainText().contains(u"Phase B: T2 = "));
    EXPECT_TRUE(ChineseIn(summary).isEmpty()) << ChineseIn(summary).join(u'\n').toStdString();
    KeepScreenshot(summary, "english-summary.png");

    SystemSettings settings;
    // The comm setup dialog is built on the stack with default settings, only to read its texts.
    TFrmSetComm comm(settings, window.get());
    EXPECT_TRUE(ChineseIn(&comm).isEmpty()) << ChineseIn(&comm).join(u'\n').toStdString();

    // The report page of the shown test.
    for (const PageText& t : ReportFill(window->ShownNow()).texts)
        EXPECT_FALSE(Chinese(t.text)) << t.name.toStdString() << ": " << t.text.toStdString();

    // The workbook of the test and the summary's, read by openpyxl; the summary's pages by poppler.
    ASSERT_TRUE(
        WriteWorkbook(window->ShownNow(), ChartPictureOf(*window->ChartA), FilePath("t.xlsx"))
            .ok());
    // The summary is exported in three formats. Each file is then checked by a tool that can read
    // it.
    ASSERT_TRUE(summary->BtnExportClick(FilePath("s.xlsx")));
    ASSERT_TRUE(summary->BtnExportClick(FilePath("s.pdf")));
    ASSERT_TRUE(summary->BtnExportClick(FilePath("s.csv")));
    QProcess python;
    // The script receives the two workbook paths after the -c code, as sys.argv[1:]. It prints
    // every sheet title and every string cell that matches the same ranges as Chinese(), so any
    // output fails the EXPECT below.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, re, openpyxl
han = re.compile("[\u4e00-\u9fff\uff01-\uff5e\u3001-\u3011]")
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        if han.search(sheet.title): print(path, "sheet", sheet.title)
        for row in sheet.iter_rows():
            for cell in row:
                if isinstance(cell.value, str) and han.search(cell.value):
                    print(path, cell.coordinate, cell.value)
)"),
                                                      FilePath("t.xlsx"), FilePath("s.xlsx")});
    // Each external tool gets at most 60 seconds.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), QString());
    QProcess pdf;
    // pdftotext writes the PDF's text to standard output when given "-".
    pdf.start(QStringLiteral("pdftotext"), {FilePath("s.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(60000));
    const QString pages = QString::fromUtf8(pdf.readAllStandardOutput());
    EXPECT_TRUE(pages.contains(u"OLTC Transition Test Summary"));
    EXPECT_FALSE(Chinese(pages)) << pages.toStdString();
    QFile csv(FilePath("s.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_FALSE(Chinese(QString::fromUtf8(csv.readAll())));
}

// A test changed apart in two archives: its mark in the list and the
// window that picks the value are English too.
TEST_F(EnglishWindow, TheConflictMarkAndItsPickAreEnglish) {
    TestRecord r;
    r.strTestAdd.SetText(QStringLiteral("Bay 7"));
    r.strTestTime.SetText(QStringLiteral("2026-06-01 10:00:00"));
    const QByteArray bytes = EncodeTestFile(r);
    // A second archive is opened beside the window's own. The same test goes into both with
    // different annotations (R-1 and R-2).
    auto other = Archive::Open(*ParseArchiveLocation(FilePath("other.sqlite")));
    ASSERT_TRUE(other);
    TransitionMarkers m;
    m.phase[0] = {500, 600, 650, 720};
    for (Archive* a : {window->Session().TestArchive(), other.get()}) {
        const QString id = a->Add(bytes, TestSource::File, {}).id;
        ASSERT_TRUE(a->Annotate(
            id, {{}, a == other.get() ? QStringLiteral("R-2") : QStringLiteral("R-1"), {}}));
        // The first marker is raised before each AddMarkers call, so the archives keep 510 and
        // 520. Copying then brings two differing versions of one test together.
        m.phase[0][0] += 10;
        ASSERT_TRUE(a->AddMarkers(id, m, QStringLiteral("hand")));
    }
    ASSERT_TRUE(CopyArchive(*other, *window->Session().TestArchive(), {}).ok);
    window->BtnArchive->click();
    auto* archiveWindow = window->findChild<TFrmArchive*>();
    ASSERT_TRUE(archiveWindow);
    archiveWindow->SelectRow(0);
    // Settling the selected row opens the pick window with both versions to choose from.
    TFrmConflicts* pick = archiveWindow->BtnSettleClick();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->Choices.size(), 2);
    for (QWidget* w : {static_cast<QWidget*>(archiveWindow), static_cast<QWidget*>(pick)})
        EXPECT_TRUE(ChineseIn(w).isEmpty()) << ChineseIn(w).join(u'\n').toStdString();
    KeepScreenshot(pick, "english-conflicts.png");
}

// The words a test engineer reads: the person is the operator, the
// instrument the tester; each button says what it does, whole; a failure
// says why in English; the language dialog is not cut and confirms in the
// language chosen.
TEST_F(EnglishWindow, TheWindowSpeaksAsATestEngineerWrites) {
    QStringList labels;
    // simplified() collapses whitespace, so line breaks inside a label do not hide a match.
    for (const QLabel* l : window->findChildren<QLabel*>())
        labels << l->text().simplified();
    for (const char* text : {"Operator:", "Test information", "Rotation:", "turns", "ms"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"Tester:", "Angle:", "mS", "System settings"})
        EXPECT_FALSE(labels.contains(QString::fromUtf8(text))) << text;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == u"Rotation:") {
            // The caption must end at or before the x of ResultBoxes[24], the box it sits under.
            EXPECT_LE(l->x() + l->fontMetrics().horizontalAdvance(l->text()),
                      window->ResultBoxes[24]->x())
                << "the caption runs under its box";
        }
    EXPECT_EQ(window->ChartA->xAxis->label(), u"(ms)");
    const struct {
        QPushButton* button;
        const char* text;
    } buttons[] = {{window->BtnTest, "Start charging"},
                   {window->BtnRestoreMarkers, "Restore"},
                   {window->BtnBaseline, "Compare"},
                   {window->BtnAutoMarkers, "Auto markers"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.text));
        // A margin of 6 pixels past the text's advance must still fit inside the button.
        EXPECT_LE(b.button->fontMetrics().horizontalAdvance(b.button->text()) + 6,
                  b.button->width())
            << b.text << " is cut";
    }
    EXPECT_TRUE(window->BtnBaseline->toolTip().startsWith(u"Compare with baseline"));
    EXPECT_TRUE(window->BtnRestoreMarkers->toolTip().startsWith(u"Restore the markers"));

    // COM1 reaches no device.
    SetPortsFolder(FilePath("ports"));
    ASSERT_TRUE(QDir().mkpath(FilePath("ports")));
    // COM1 in the ports folder is a link to a path that does not exist, so connecting finds no
    // port.
    ASSERT_TRUE(QFile::link(FilePath("no-such-device"), FilePath("ports/COM1")));
    UDataCenter().settings.giCommStyle = 1;
    UDataCenter().settings.giCommPort = 1;
    window->btnUpdateList->click();
    // The ports folder is reset right after the click, so later tests see the normal folder.
    SetPortsFolder({});
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tester disconnected!")});
    EXPECT_EQ(window->StatusPanels[1]->text(),
              u"COM1: no such port; choose the port under Comm setup");
    // Events are processed first so the status panel has its laid-out width before it is measured
    // against the text.
    QApplication::processEvents(); // the status bar's layout
    EXPECT_GE(
        window->StatusPanels[1]->width(),
        window->StatusPanels[1]->fontMetrics().horizontalAdvance(window->StatusPanels[1]->text()));
    KeepScreenshot(window.get(), "english-failure.png");

    QShortcut* language = nullptr;
    for (QShortcut* k : window->findChildren<QShortcut*>())
        if (k->key() == QKeySequence(Qt::CTRL | Qt::Key_L))
            language = k;
    ASSERT_TRUE(language);
    int width = 0, titleWidth = 0;
    // The shortcut's handler runs the input dialog modally. This zero-time single shot runs inside
    // that dialog's event loop: it measures the dialog, picks the Chinese entry and accepts.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        width = dialog->width();
        titleWidth = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle());
        dialog->setTextValue(QStringLiteral("中文"));
        dialog->accept();
    });
    messages.clear();
    emit language->activated();
    EXPECT_GT(width, titleWidth + 150) << "room for the title beside the title bar's buttons";
    // The confirmation carries an English line and a Chinese line.
    EXPECT_EQ(messages, QStringList{QStringLiteral("The chosen language is used from the "
                                                   "program's next start.\n程序重新启动后使用所"
                                                   "选的语言。")});
}
