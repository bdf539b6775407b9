#include "MainWindowFixture.h"

#include "Screenshot.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWindow>

TEST(Layout, ProportionsFollowThePlotHeight) {
    struct Case {
        int chart, a, b, group, titleA, titleBC, panel, r1, r9;
    };
    const Case cases[] = {
        {400, 12, 356, 99, 22, 20, 159, 13, 112}, // 10*356/36 = 98.9; R9 = ceil(98.9*9/8)
        {551, 17, 502, 140, 31, 28, 224, 18, 157},
        {20, 1, 0, 0, 1, 0, 0, 0, 0}, // too low: laid out as for b = 0
    };
    for (const Case& c : cases) {
        const LayoutMetrics m = ComputeLayout(c.chart);
        EXPECT_EQ(m.a, c.a) << c.chart;
        EXPECT_EQ(m.b, c.b) << c.chart;
        EXPECT_EQ(m.resultGroup, c.group) << c.chart;
        EXPECT_EQ(m.titleA, c.titleA) << c.chart;
        EXPECT_EQ(m.titleBC, c.titleBC) << c.chart;
        EXPECT_EQ(m.paramPanel, c.panel) << c.chart;
        EXPECT_EQ(m.R[1], c.r1) << c.chart;
        EXPECT_EQ(m.R[9], c.r9) << c.chart;
    }
}

TEST_F(MainWindowTest, WindowPutsEachResultsGroupLevelWithItsBand) {
    // The chart takes what the rows above and below leave: aim twice.
    for (int round = 0; round < 2; ++round) {
        window->resize(965, window->height() + 551 - window->ChartA->height());
        QApplication::processEvents();
    }
    ASSERT_EQ(window->ChartA->height(), 551);
    QLineEdit* at1 = window->ResultBoxes[0];
    QWidget* groupA = at1->parentWidget();
    EXPECT_EQ(groupA->height(), 140);
    EXPECT_EQ(groupA->y(), 35 + 31) << "the title of phase A is a + b/36 high";
    EXPECT_EQ(window->ResultBoxes[6]->parentWidget()->y(), 35 + 31 + 140 + 28);
    EXPECT_EQ(at1->y(), 18);
    EXPECT_EQ(window->ResultBoxes[1]->y(), window->Layout().R[2]);
    EXPECT_EQ(window->cbSwitchType->y(), 18 - 12);
    EXPECT_EQ(window->EdtUser->y(), 18);
    // The plot starts at the chart's top margin and leaves 32 pixels under it.
    EXPECT_EQ(window->ChartA->axisRect()->top(), 17);
    EXPECT_EQ(window->ChartA->axisRect()->height(), 502);
    // The strip of the chart's left margin, placed as the relay says.
    TRuler* ruler = window->ChartA->Ruler();
    EXPECT_EQ(ruler->y(), 7);
    EXPECT_EQ(ruler->height(), 512);
    EXPECT_EQ(ruler->width(), int(std::ceil(window->ChartA->width() * 0.05)));
    EXPECT_EQ(ruler->Props().Partition, 3600);
    EXPECT_EQ(ruler->Props().MaxValues, 1000);

    window->resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 800);
    EXPECT_GE(window->height(), 600);
}

TEST_F(MainWindowTest, TheWindowIsNoLargerThanItsScreen) {
    const QSize screen = window->windowHandle()->screen()->size();
    EXPECT_EQ(window->maximumSize(), screen);
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    window->resize(screen.width() + 300, screen.height() + 300);
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
}

// A family that is not installed is looked up again on every text layout.
TEST_F(MainWindowTest, EveryTextAsksForAnInstalledFamily) {
    const QStringList installed = QFontDatabase::families();
    for (const QWidget* w : window->findChildren<QWidget*>())
        EXPECT_TRUE(installed.contains(w->font().family(), Qt::CaseInsensitive))
            << w->objectName().toStdString() << ": " << w->font().family().toStdString();
}

// Centred as specified where the whole frame fits the screen's free area;
// else moved so that it does, title bar first, and made smaller only as far
// as the area is smaller than the window.
TEST(Layout, TheWindowOpensWithItsWholeFrameOnTheScreen) {
    const QMargins frame(8, 31, 8, 8);
    const struct Case {
        QRect area;
        QMargins frame;
        QRect expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, frame, {477, 143, 965, 752}}, // centred
        {{0, 0, 1366, 728}, frame, {200, 31, 965, 689}},   // taskbar below
        {{1920, 40, 1366, 728}, {}, {2120, 40, 965, 728}}, // frameless, a second screen
        {{0, 0, 965, 900}, frame, {8, 73, 949, 752}},      // narrower than its frame
        {{0, 0, 640, 480}, frame, {8, 31, 800, 600}},      // smaller than the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceInArea(c.area, {965, 752}, c.frame, {800, 600}), c.expected)
            << c.area.width();
}

// The window as it opens on the screen the tests are given: its whole frame
// on the screen's free area, centred there when it fits at its own size.
TEST_F(MainWindowTest, TheWindowOpensWhollyOnItsScreen) {
    const QRect area = window->windowHandle()->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.y() << "+" << frame.height();
    if (area.height() >= 752 + 40) {
        EXPECT_EQ(window->geometry(), QRect(area.center() - QPoint(482, 376), QSize(965, 752)));
    }
    // What a person would see on that screen.
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(QColor(40, 60, 90));
    QPainter(&screen).drawImage(window->geometry().topLeft() - area.topLeft(),
                                KeepScreenshot(window.get(), "main-window.png"));
    const QString dir = qEnvironmentVariable("OLTC_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        screen.save(QDir(dir).filePath(
            QStringLiteral("main-on-%1x%2.png").arg(area.width()).arg(area.height())));
}
