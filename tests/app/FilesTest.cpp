/*
 * Covers the main window's file handling: what the file dialog is asked, opening a .cty file into
 * the shown test with its results and locked panel, refusing a short file, checking the panel
 * before a save and writing a file that reads back, opening a dropped file, writing the settings
 * file when the window goes, and the status-bar reason for a failed save. The fixture's answer is
 * the path the file dialog returns, and an empty answer is treated as a cancel. lastRequest
 * records how the dialog was asked, and messages and icons collect the message boxes shown.
 */
#include "MainWindowFixture.h"
#include "NativeFile.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <cerrno>

TEST_F(MainWindowTest, OpenShowsTheTestLockedWithResults) {
    // UnlockParamPanel is called first so the check below shows that opening the file locks
    // cbSwitchType again.
    answer = WriteTest("t.cty", 1, 0); // (A.C)->B: B is not measured
    window->UnlockParamPanel();
    window->BtnOpen->click();
    EXPECT_EQ(lastRequest.title, u"打开试验数据");
    EXPECT_EQ(lastRequest.filter, u"测试数据文件(*.cty)");
    EXPECT_EQ(lastRequest.defaultSuffix, u"cty");
    // Until a test folder exists, the dialog opens in the program's folder.
    EXPECT_EQ(lastRequest.folder, folder.path()) << "no test folder yet: the program folder";

    EXPECT_TRUE(Record().HasData);
    EXPECT_FALSE(window->cbSwitchType->isEnabled());
    EXPECT_EQ(window->cbSwitchType->currentText(), u"中性点不引出");
    EXPECT_EQ(window->cbTestStep->currentText(), u"8 -> 9");
    EXPECT_EQ(window->EdtUser->text(), u"Li");
    EXPECT_EQ(window->MemoTime->toPlainText(), u"2010-12-21 08:05:03");
    // Stage 10..20 ms holds 300 over a baseline of 50; 30..40 ms is 180 for
    // indices 300..349 and 321 (A) or 323 (C) for 350..400:
    // A (50*180 + 51*321) / 101 = 251.2 -> 251, C 25473 / 101 = 252.2 -> 252.
    const std::pair<const char*, const char*> shown[] = {
        {"EdtAT1", "10.0"}, {"EdtAT", "30.0"},  {"EdtAR1", "2.50"}, {"EdtAR2", "2.01"},
        {"EdtBT1", "0.0"},  {"EdtBR2", "0.00"}, {"EdtCR2", "2.02"}, {"EdtDT", "10.0"},
        {"EdtDT1", "10.0"}, {"EdtDR1", "2.50"}, {"EdtDR2", "2.02"}, {"EdtLoop", "2"},
        {"EdtAngle", "5"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(Box(name), QLatin1String(text)) << name;
    EXPECT_TRUE(window->ChartA->Series(1)->data()->isEmpty());
    EXPECT_EQ(window->Session().Markers().Value().phase[2],
              (std::array<int, 4>{100, 200, 300, 400}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, AShortFileLeavesTheDisplayAsItWas) {
    answer = WriteTest("good.cty");
    window->BtnOpen->click();
    ASSERT_EQ(Box("EdtAR1"), u"2.50");
    const TestRecord before = Record();

    QFile shortFile(FilePath("short.cty"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // The file is one byte shorter than the 32356 bytes a save writes. Opening it must fail and
    // leave the record, the result boxes and the chart as they were.
    shortFile.write(QByteArray(32355, '\x01'));
    shortFile.close();
    answer = shortFile.fileName();
    window->BtnOpen->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("打开数据文件失败！")});
    EXPECT_EQ(icons, std::vector<MsgIcon>{MsgIcon::Information});
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(Box("EdtAR1"), u"2.50");
    EXPECT_FALSE(window->ChartA->Series(0)->data()->isEmpty());

    // An empty answer means the dialog was cancelled: no message is shown and the record is
    // unchanged.
    answer.clear(); // cancelled: nothing happens
    messages.clear();
    window->BtnOpen->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Record(), before);
}

TEST_F(MainWindowTest, SaveValidatesThenWritesWhatOpenReadsBack) {
    const QString path = FilePath("saved.cty");
    answer = path;
    window->UnlockParamPanel();
    // The burst is typed as 2.5 and stored in tenths, so the saved file holds 25. The user name is
    // stored without its surrounding spaces.
    SetQuietly(window->EdtSampleBurst, "2.5");
    window->EdtUser->setText(QStringLiteral("  王工  "));
    window->BtnSave->click();
    EXPECT_EQ(lastRequest.title, u"保存当前测试数据");
    EXPECT_EQ(lastRequest.folder, window->TestFolder());
    EXPECT_TRUE(QFileInfo(window->TestFolder()).isDir());
    // The proposed name must be six two-digit groups, three joined by dashes, a space, then three
    // more.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d$"))
                    .match(lastRequest.proposedName)
                    .hasMatch())
        << lastRequest.proposedName.toStdString();
    ASSERT_EQ(QFileInfo(path).size(), 32356);
    EXPECT_TRUE(messages.isEmpty());

    TestRecord saved;
    ASSERT_TRUE(ReadTestFile(path, saved));
    EXPECT_EQ(saved.params.iSampleBurst, 25);
    EXPECT_EQ(saved.strTestUser.Text(), u"王工");
    EXPECT_EQ(saved.SampleAt(kPhaseA, 1), 0) << "no test on screen: zero waveforms";

    // A failing panel writes nothing.
    QFile::remove(path);
    // 30 is outside the burst's allowed range, so the save stops at the message and no file is
    // written.
    SetQuietly(window->EdtSampleBurst, "30");
    window->BtnSave->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("采样触发范围为：0.1--20Ω，请重新输入！")});
    EXPECT_FALSE(QFileInfo::exists(path));

    // A save that cannot be written says so.
    messages.clear();
    SetQuietly(window->EdtSampleBurst, "3");
    answer = FilePath("no/such/folder/x.cty");
    window->BtnSave->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("保存数据文件失败！")});
}

TEST_F(MainWindowTest, ADroppedTestFileOpens) {
    const QString path = WriteTest("dropped.cty");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Accepting the drag enter is what allows the drop. The drop then opens the file as BtnOpen
    // would.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(Record().HasData);
    EXPECT_EQ(Box("EdtAT1"), u"10.0");

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(FilePath("notes.txt"))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted, so the flag is cleared first. Otherwise the check could not tell
    // whether the window accepted the .txt file.
    refused.setAccepted(false);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(MainWindowTest, SettingsAreWrittenWhenTheWindowGoes) {
    const QString settings = FilePath("SystemFile.ini");
    // Both ways of closing the window must write the settings, so the file is removed before each
    // round and has to be written again.
    for (bool exitButton : {true, false}) {
        SCOPED_TRACE(exitButton ? "退出" : "close box");
        QFile::remove(settings);
        answer = WriteTest("t.cty", 1, 0);
        window->BtnOpen->click();
        colorAnswer = QColor(10, 20, 30);
        window->BtnColor->click();
        EXPECT_EQ(window->ChartA->BackgroundColor(), QColor(10, 20, 30));
        if (exitButton)
            window->BtnExit->click();
        else
            window->close();
        EXPECT_FALSE(window->isVisible());
        window.reset();
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Each line is bounded by CRLF on both sides, so only whole lines match. gRColor and
        // gBColor are the red and blue parts of the chosen colour (10, 20, 30).
        for (const char* line :
             {"\r\niSwitchType=1\r\n", "\r\niTestStep=17\r\n", "\r\ngRColor=10\r\n",
              "\r\ngBColor=30\r\n", "\r\nstrTestUser=Li\r\n"})
            EXPECT_TRUE(text.contains(line)) << line;
        // The next run starts from them.
        window = std::make_unique<TFrmMain>(folder.path());
        EXPECT_EQ(window->cbSwitchType->currentIndex(), 1);
        EXPECT_EQ(window->ChartA->BackgroundColor(), QColor(10, 20, 30));
        window->show();
    }
}

TEST_F(MainWindowTest, AFailedSaveSaysWhyInTheStatusBar) {
    answer = FilePath("no/such/folder/x.cty");
    window->BtnSave->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("保存数据文件失败！")});
    EXPECT_EQ(window->StatusPanels[1]->text(),
              QStringLiteral("x.cty 没有保存：") + SystemReason(ENOENT));
    EXPECT_TRUE(window->StatusPanels[1]->toolTip().contains(QDir::toNativeSeparators(answer)));
}
