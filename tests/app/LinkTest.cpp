/*
 * Tests the main window's serial link against a simulated tester: connecting, a port that cannot
 * be opened, sending parameters, asking the brand before printing, and the reasons the status bar
 * gives for a failure. LinkTest extends MainWindowTest. It points port lookup at a "ports" folder
 * inside the test folder and sets the settings to comm style 1, port 1 and the fast baud index.
 * Each test starts a SerialFront with a SimConfig, drives the window, and compares the tester's
 * logged requests, as hex text, with the frames it expects.
 */
#include "MainWindowFixture.h"
#include "PortNames.h"
#include "SerialFront.h"
#include "TQRMain.h"
#include "UDlgPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The main window against the simulated tester on a pseudo-terminal.
class LinkTest : public MainWindowTest {
protected:
    // The baud index is forced to kFast whatever the caller set, so the tester matches the
    // settings SetUp writes; Start gets the test folder and port 1, and a failed start fails the
    // test with the tester's error text.
    void StartTester(SimConfig config) {
        config.baudIndex = kFast;
        front = std::make_unique<SerialFront>(config);
        QString error;
        ASSERT_TRUE(front->Start(folder.path(), 1, &error)) << error.toStdString();
    }
    // The base SetUp runs first, so the window already exists when the port folder and the link
    // settings are set here.
    void SetUp() override {
        MainWindowTest::SetUp();
        SetPortsFolder(FilePath("ports"));
        SystemSettings& s = UDataCenter().settings;
        s.giCommStyle = 1;
        s.giCommPort = 1;
        s.giBaudRate = kFast;
    }
    // The tester stops before the port folder is cleared and before the base TearDown destroys the
    // window.
    void TearDown() override {
        if (front)
            front->Stop();
        SetPortsFolder({});
        MainWindowTest::TearDown();
    }
    // Each logged request in order, e.g. the brand query as "F0 00 00 00 00 00 00 00".
    QStringList Wire() const {
        QStringList lines;
        for (const LoggedRequest& r : front->Requests())
            lines << r.HexText();
        return lines;
    }

    static constexpr int kFast = 12; // 115200 bit/s
    std::unique_ptr<SerialFront> front;
};

} // namespace

// Brand 2 gives the status "Borvin已连接" and brand 7 gives plain "已连接"; in both rounds one F0 frame
// goes out, no message box shows, and the link's Brand stays 1.
TEST_F(LinkTest, ConnectingNamesTheBrandAndUnlocksThePanel) {
    struct Case {
        quint8 brand;
        const char* status;
    };
    for (const Case c : {Case{2, "Borvin已连接"}, Case{7, "已连接"}}) {
        SCOPED_TRACE(c.status);
        SimConfig config;
        config.brand = c.brand;
        StartTester(config);
        // The click's action follows the button's text: each round leaves it at "新建测试", so it is
        // set back so that every round connects.
        window->btnUpdateList->setText(QStringLiteral("连接设备"));
        window->btnUpdateList->click();
        EXPECT_EQ(window->StatusPanels[0]->text(), QString::fromUtf8(c.status));
        EXPECT_TRUE(window->Link().State().Connected);
        EXPECT_EQ(window->Link().State().Brand, 1) << "connecting leaves the brand";
        EXPECT_EQ(window->btnUpdateList->text(), u"新建测试");
        EXPECT_TRUE(window->BtnSampleData->isEnabled());
        EXPECT_TRUE(window->cbSwitchType->isEnabled());
        EXPECT_EQ(Wire(), QStringList{QStringLiteral("F0 00 00 00 00 00 00 00")});
        EXPECT_TRUE(messages.isEmpty());
        // The tester is stopped so the next round can start a fresh one; front stays set, so
        // ClearRequests below still works.
        front->Stop();
    }
    // A new test never asks the tester.
    front->ClearRequests();
    window->btnUpdateList->click();
    EXPECT_TRUE(Wire().isEmpty());
}

TEST_F(LinkTest, NoTesterLeavesTheButtonAndSaysSo) {
    // COM1 names a device that is not there.
    ASSERT_TRUE(QDir().mkpath(FilePath("ports")));
    ASSERT_TRUE(QFile::link(FilePath("no-such-device"), FilePath("ports/COM1")));
    window->btnUpdateList->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("设备已断开！")});
    EXPECT_EQ(icons, std::vector<MsgIcon>{MsgIcon::Warning});
    EXPECT_EQ(window->StatusPanels[0]->text(), u"设备已断开！");
    EXPECT_EQ(window->btnUpdateList->text(), u"连接设备");
    EXPECT_FALSE(window->cbSwitchType->isEnabled());
    EXPECT_EQ(window->Link().State().LinkError, 2) << "the port could not be opened";
}

// The fault makes the tester refuse the first parameter frame, which shows "发送参数失败！"; a direct
// SendParams afterwards goes through with no message.
TEST_F(LinkTest, ParametersGoToTheTesterOnEveryAcceptedChange) {
    SimConfig config;
    config.faults = {*ParseFault(QStringLiteral("F4:nak:1:1"))};
    StartTester(config);
    // Marked connected by hand, so the connect step and its F0 frame are skipped and Wire holds
    // only F4 frames.
    window->Link().State().Connected = true;
    Record().params = {1, 0, 5, 3, 0, 0, 1, 20};
    window->FillParamPanel(); // filling sends nothing
    window->UnlockParamPanel();
    EXPECT_TRUE(Wire().isEmpty());
    window->EdtSampleBurst->setText("1.2"); // an accepted change: the frame goes out
    const QStringList wire = Wire();
    ASSERT_EQ(wire.size(), 1);
    EXPECT_EQ(wire[0], u"F4 01 00 05 0C 14 14 00");
    EXPECT_EQ(messages, QStringList{QStringLiteral("发送参数失败！")}) << "the first is refused";
    messages.clear();
    EXPECT_TRUE(window->SendParams());
    EXPECT_TRUE(messages.isEmpty());

    // Typing an incomplete threshold sends nothing.
    front->ClearRequests();
    window->EdtSampleBurst->setText("20.");
    window->EdtSampleBurst->setText("20.5");
    EXPECT_EQ(Wire().size(), 1) << "20. is 20 and goes; 20.5 is out of range and does not";
}

// With a tester the query sets Brand 2 and the status text; after the tester stops, the same query
// resets Brand to 0, clears Connected and shows "设备已断开！" in the status bar, but no message box.
TEST_F(LinkTest, TheBrandIsAskedBeforePrinting) {
    SimConfig config;
    config.brand = 2;
    StartTester(config);
    window->QueryBrand();
    EXPECT_EQ(window->Link().State().Brand, 2);
    EXPECT_EQ(window->StatusPanels[0]->text(), u"Borvin已连接");
    front->Stop();
    // Set by hand so the test shows that the failed query clears it.
    window->Link().State().Connected = true;
    window->QueryBrand();
    EXPECT_EQ(window->Link().State().Brand, 0);
    EXPECT_FALSE(window->Link().State().Connected);
    EXPECT_EQ(window->StatusPanels[0]->text(), u"设备已断开！");
    EXPECT_TRUE(messages.isEmpty()) << "a failed brand query shows no message";
}

// "打印": the brand is asked, the preview shows the window's texts with that
// maker, the click waits for the preview, and a second click opens no second.
TEST_F(LinkTest, PrintShowsTheWindowsReportUntilThePreviewCloses) {
    SimConfig config;
    config.brand = 2;
    StartTester(config);
    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    const ShownTest shown = window->ShownNow();
    bool checked = false;
    // The checks are queued with singleShot(0) because the BtnPrint click below returns only once
    // the preview closes; they run inside that wait, and clicking tbExit lets the click return.
    QTimer::singleShot(0, window.get(), [&] {
        TFrmPreview* preview = window->QRMain->OpenPreview();
        ASSERT_NE(preview, nullptr);
        const ReportPage& page = preview->Page();
        EXPECT_EQ(page.Text("QRLCoop")->text, u"Borvincorp");
        EXPECT_EQ(page.Text("qrlAR1")->text, shown.boxes[4]);
        EXPECT_EQ(page.Text("qrlUser")->text, u"Li");
        // The second click must add exactly one request, the brand query, while the same preview
        // stays open.
        const int requests = int(front->Requests().size());
        window->BtnPrint->click(); // refills the report, starts no second preview
        EXPECT_EQ(window->QRMain->OpenPreview(), preview);
        EXPECT_EQ(int(front->Requests().size()), requests + 1) << "the brand is asked again";
        checked = true;
        preview->tbExit->click();
    });
    window->BtnPrint->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(window->QRMain->Previewing());
    EXPECT_EQ(window->Link().State().Brand, 2);
    EXPECT_TRUE(messages.isEmpty());
}

// "打印" with a preview open: the brand is asked and the report refilled from
// what the window shows now, while the open preview keeps its page and no
// second one starts.
TEST_F(LinkTest, PrintWithAPreviewOpenAsksTheBrandAndRefillsTheReport) {
    SimConfig config;
    config.brand = 2;
    StartTester(config);
    answer = WriteTest("t.cty");
    window->BtnOpen->click();
    struct Case {
        const char* what;
        bool testerThere;
        const char* user;
        const char* maker;
        int brand;
    };
    const Case cases[] = {
        {"the tester answers", true, "Wang", "Borvincorp", 2},
        {"the tester is gone", false, "Zhao", "", 0},
    };
    // Counts top-level TFrmPreview widgets after both clicks; exactly one may exist.
    int previews = 0;
    QTimer::singleShot(0, window.get(), [&] {
        TFrmPreview* preview = window->QRMain->OpenPreview();
        ASSERT_NE(preview, nullptr);
        // The cases run in order: the second stops the tester, so no frame goes out, Brand becomes
        // 0 and the maker text is empty.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (!c.testerThere)
                front->Stop();
            front->ClearRequests();
            // The box is set without its change handler, which would send parameter frames and add
            // them to Wire.
            SetQuietly(window->EdtUser, QString::fromLatin1(c.user));
            window->BtnPrint->click();
            EXPECT_EQ(Wire(), c.testerThere ? QStringList{QStringLiteral("F0 00 00 00 00 00 00 00")}
                                            : QStringList{});
            EXPECT_EQ(window->Link().State().Brand, c.brand) << "the brand was asked";
            // QRMain's page is refilled on each click, while the open preview's page keeps "Li"
            // and "Borvincorp" from when it opened.
            const ReportPage& filled = window->QRMain->Page();
            EXPECT_EQ(filled.Text("qrlUser")->text, QString::fromLatin1(c.user)) << "refilled";
            EXPECT_EQ(filled.Text("QRLCoop")->text, QString::fromLatin1(c.maker));
            EXPECT_EQ(window->QRMain->OpenPreview(), preview);
            EXPECT_EQ(preview->Page().Text("qrlUser")->text, u"Li") << "the shown page stays";
            EXPECT_EQ(preview->Page().Text("QRLCoop")->text, u"Borvincorp");
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            previews += qobject_cast<TFrmPreview*>(w) != nullptr;
        preview->tbExit->click();
    });
    window->BtnPrint->click();
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(window->QRMain->Previewing());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

// Beside the specified box, the status bar says where the tester was looked
// for, what happened and what to check; the link state no longer claims a
// connection that just failed.
TEST_F(LinkTest, AFailureSaysWhyBesideItsMessage) {
    struct Case {
        const char* fault; // empty: COM1 reaches no device
        bool connected;    // a parameter step, else "连接设备"
        const char *link, *why;
    } cases[] = {
        {"", false, "设备已断开！", "COM1：无此串口，请在“通讯设置”中选择串口"},
        {"F0:noanswer", false, "设备已断开！",
         "COM1，115200 bit/s：没有应答，请检查连线和测试仪电源"},
        {"F4:noanswer", true, "通讯失败！", "COM1，115200 bit/s：没有应答，请检查连线和测试仪电源"},
        {"F4:nak:1", true, "Aulex已连接", "COM1，115200 bit/s：测试仪拒绝了这些参数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The previous round's port entry is removed, so each case sees only its own device or
        // link.
        QDir(FilePath("ports")).removeRecursively();
        // A fault text starts a tester with that fault; an empty one links COM1 to a path that
        // does not exist.
        if (*c.fault) {
            SimConfig config;
            config.faults = {*ParseFault(QString::fromLatin1(c.fault))};
            StartTester(config);
        } else {
            ASSERT_TRUE(QDir().mkpath(FilePath("ports")));
            ASSERT_TRUE(QFile::link(FilePath("no-such-device"), FilePath("ports/COM1")));
        }
        // Preset so the refused-parameters case, which leaves this text alone, shows "Aulex已连接"
        // afterwards.
        window->StatusPanels[0]->setText(QStringLiteral("Aulex已连接"));
        // A connected case sends parameters; any other case clicks the connect button.
        window->Link().State().Connected = c.connected;
        messages.clear();
        if (c.connected)
            window->SendParams();
        else
            window->btnUpdateList->click();
        EXPECT_EQ(messages.size(), 1);
        // Lets the layout size the panel before its width is compared with the reason's width.
        QApplication::processEvents(); // the status bar's layout
        EXPECT_EQ(window->StatusPanels[0]->text(), QString::fromUtf8(c.link));
        EXPECT_EQ(window->StatusPanels[1]->text(), QString::fromUtf8(c.why));
        EXPECT_GE(window->StatusPanels[1]->width(),
                  window->StatusPanels[1]->fontMetrics().horizontalAdvance(c.why))
            << "the reason is read whole";
        // The tester is stopped and released, so the next round's ports and TearDown never touch a
        // finished tester.
        if (front)
            front->Stop();
        front.reset();
    }
}
