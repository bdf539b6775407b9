// A campaign in the window against the simulated tester: each tap set in
// the panel, judged as its capture arrives, a failing one repeated, the
// window closed midway and the campaign resumed, and its summary.
#include "CampaignDesk.h"
#include "MainWindowFixture.h"
#include "PortNames.h"
#include "Screenshot.h"
#include "SerialFront.h"
#include "UDlgCampaign.h"
#include "UDlgCharge.h"
#include "UDlgSummary.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// Starts the charge as the engineer would, once its window is up.
void StartCharge() {
    // The timer polls every 5 ms for the charge window; once it is the active modal widget, the
    // timer is stopped and handed to deleteLater before OK is clicked, so exactly one press lands
    // per armed timer. It is armed before BtnTest is clicked so it is already polling when that
    // window shows.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* dialog = qobject_cast<TFrmCharge*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            dialog->BtnOk->click();
        }
    });
    timer->start(5);
}

class CampaignPanelTest : public MainWindowTest {
protected:
    // The program's port settings (style 1, port 1, baud index 12) match the simulator's baudIndex
    // 12, and pollsBeforeReady 1 keeps it ready after a single poll. The single interruption fault
    // configured here is the one the test expects the second tap to fail on. A failed Start ends
    // SetUp at the ASSERT, before Connect.
    void SetUp() override {
        MainWindowTest::SetUp();
        SetPortsFolder(FilePath("ports"));
        UDataCenter().settings.giCommStyle = 1;
        UDataCenter().settings.giCommPort = 1;
        UDataCenter().settings.giBaudRate = 12;
        SimConfig config;
        config.baudIndex = 12;
        config.pollsBeforeReady = 1;
        config.campaign = true;
        config.campaignFaults << SimCampaignFault{SimCampaignFault::Interruption, 2, 2};
        front = std::make_unique<SerialFront>(config);
        ASSERT_TRUE(front->Start(folder.path(), 1));
        Connect();
    }
    void TearDown() override {
        // The simulator is stopped before the ports folder is cleared and the base fixture tears
        // down the window.
        front->Stop();
        SetPortsFolder({});
        MainWindowTest::TearDown();
    }
    // Connect runs again for the window rebuilt midway through the test, so it sets the connect
    // caption itself before each click. The ASSERT inside this helper only returns from Connect,
    // not from the test.
    void Connect() {
        window->btnUpdateList->setText(QStringLiteral("连接设备"));
        window->btnUpdateList->click();
        ASSERT_TRUE(window->Link().State().Connected);
    }
    // What the engineer does per tap beside the tap changer: two presses.
    void TestTap() {
        // The charge timer must be armed before the click whose handler opens the charge window.
        StartCharge();
        window->BtnTest->click();
        QCoreApplication::processEvents(); // the campaign's next tap
    }
    // A missing item gives an empty string, so checking a row not yet filled fails with a plain
    // mismatch rather than a null dereference.
    QString Cell(TFrmCampaign* panel, int row, int column) {
        auto* item = panel->Grid->item(row, column);
        return item ? item->text() : QString();
    }
    // Each logged request longer than three bytes whose first byte is 0xF4 contributes its fourth
    // byte, in the order the requests were sent.
    QList<int> StepsSent() const {
        QList<int> steps;
        for (const LoggedRequest& r : front->Requests())
            if (r.bytes.size() > 3 && quint8(r.bytes[0]) == 0xF4)
                steps << quint8(r.bytes[3]);
        return steps;
    }

    // Created in SetUp and stopped in TearDown; the fixture owns it for the whole test.
    std::unique_ptr<SerialFront> front;
};

} // namespace

TEST_F(CampaignPanelTest, WalksTheTapsJudgesEachAndResumesAfterTheWindowCloses) {
    TFrmCampaign* panel = window->BtnCampaignClick();
    CampaignSetup setup;
    setup.device = QStringLiteral("T9 OLTC");
    setup.place = QStringLiteral("Bay 9");
    setup.serial = QStringLiteral("S-9");
    setup.report = QStringLiteral("R-77");
    setup.user = QStringLiteral("Li");
    // With from 0 and to 2 the campaign makes four taps, 0->1, 1->2, 2->1 and 1->0. Their steps
    // show in cbTestStep as indices 1, 3, 2 and 0.
    setup.from = 0;
    setup.to = 2;
    ASSERT_TRUE(window->Campaign().Start(setup)) << window->Campaign().Said().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->cbTestStep->currentIndex(), 1);
    EXPECT_EQ(window->EdtAddr->text(), "Bay 9");
    // The work's id is kept so that, after the window is rebuilt, the test can show the same
    // campaign was resumed rather than a new one started.
    const QString id = window->Campaign().Work()->Id();

    TestTap(); // 0 -> 1 passes: the campaign goes on
    EXPECT_EQ(Cell(panel, 0, 10), "合格");
    EXPECT_EQ(window->Campaign().Current(), 1);
    EXPECT_EQ(window->cbTestStep->currentIndex(), 3);

    TestTap(); // 1 -> 2 opens phase B: said at once, repeat or go on
    EXPECT_EQ(Cell(panel, 1, 10), "不合格");
    EXPECT_TRUE(Cell(panel, 1, 11).contains("B相")) << Cell(panel, 1, 11).toStdString();
    EXPECT_TRUE(panel->BtnRepeat->isEnabled() && panel->BtnNext->isEnabled());
    EXPECT_TRUE(panel->LblNext->text().contains("没有通过"));
    // The fixed size gives the screenshot the same framing on every run.
    panel->resize(900, 300);
    KeepScreenshot(panel, "campaign-panel-failing-tap.png");
    // After a repeat, the next TestTap measures tap 1 again instead of moving on, and its cell
    // counts both tests.
    panel->BtnRepeat->click();
    QCoreApplication::processEvents();
    TestTap();
    EXPECT_TRUE(Cell(panel, 1, 11).contains("测了 2 次")) << "both tests kept";

    // The window closes; a new one resumes where the campaign stood.
    window.reset();
    window = std::make_unique<TFrmMain>(folder.path());
    window->show();
    Connect();
    panel = window->BtnCampaignClick(); // goes on with the campaign left open
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->Campaign().Active());
    EXPECT_EQ(window->Campaign().Work()->Id(), id);
    // Taps 0 and 1 have tests and tap 2 (2->1) has none, so Current is 2 and cbTestStep shows
    // index 2.
    EXPECT_EQ(window->Campaign().Current(), 2) << "at the first tap without a test";
    EXPECT_EQ(window->cbTestStep->currentIndex(), 2);
    TestTap(); // 1 <- 2
    TestTap(); // 0 <- 1
    EXPECT_EQ(window->Campaign().Current(), -1);
    EXPECT_TRUE(panel->LblNext->text().contains("全部分接已测完"));
    QList<int> steps = StepsSent();
    // std::unique only drops neighbours that are equal. Repeating tap 1 sends step 3 twice, so for
    // example {1, 3, 3, 2, 0} collapses to {1, 3, 2, 0}.
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_EQ(steps, (QList<int>{1, 3, 2, 0})) << "each tap's step, in order";
    const CampaignWork* work = window->Campaign().Work();
    EXPECT_EQ(work->Taps()[1].tests.size(), 2);
    for (int tap : {0, 2, 3})
        EXPECT_EQ(work->Taps()[tap].tests.size(), 1) << tap;

    panel->BtnFinish->click();
    QCoreApplication::processEvents();
    TFrmSummary* summary = nullptr;
    // Every visible summary is scanned, and the last one found in the top-level list is the one
    // kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFrmSummary*>(w); s && s->isVisible())
            summary = s;
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->LblVerdict->text().contains("T9 OLTC"));
    EXPECT_TRUE(summary->LblVerdict->text().contains("R-77"));
    // Four tests for four taps, although tap 1 holds two: the summary's campaign page lists one
    // test per tap.
    EXPECT_EQ(summary->Pages().campaign.tests.size(), 4);
}
