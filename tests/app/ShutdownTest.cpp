// The end of a run: SIGTERM and SIGINT close the window as "退出" does, so
// markers just moved and the settings are kept; a settings file that could
// not be read is said once, at start, and left as it is.
#include "MainWindowFixture.h"

#include "Archive.h"
#include "QuitSignals.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

#ifdef Q_OS_UNIX

// The program itself, in a folder of its own: killed politely, it ends as
// "退出" ends it, writing the settings of the test on display.
TEST(Shutdown, TheProgramEndsOnTermOrInterruptAsExitEndsIt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir folder;
        const QString program = QDir(folder.path()).filePath(QStringLiteral("oltc"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OLTC_PROGRAM), program));
        TestRecord r;
        r.params.iTestStep = 17;
        const QString test = QDir(folder.path()).filePath(QStringLiteral("t.cty"));
        ASSERT_TRUE(WriteTestFile(test, r));
        QProcess oltc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        oltc.setProcessEnvironment(env);
        oltc.start(program, {test});
        ASSERT_TRUE(oltc.waitForStarted(10000));
        // Up once the test it was given is in its archive.
        const QString archivePath = QDir(folder.path()).filePath(QStringLiteral("archive.sqlite"));
        const bool opened = QTest::qWaitFor(
            [&] {
                if (!QFileInfo::exists(archivePath))
                    return false;
                Archive::Options read;
                read.access = ArchiveAccess::Read;
                auto archive =
                    Archive::Open(*ParseArchiveLocation(archivePath), nullptr, nullptr, read);
                return archive && archive->Count() == 1;
            },
            30000);
        ASSERT_TRUE(opened) << oltc.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(oltc.processId()), signal), 0);
        ASSERT_TRUE(oltc.waitForFinished(20000));
        EXPECT_EQ(oltc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(oltc.exitCode(), 0) << oltc.readAllStandardError().toStdString();
        EXPECT_TRUE(Contents(QDir(folder.path()).filePath(QStringLiteral("SystemFile.ini")))
                        .contains("iTestStep=17"));
    }
}

// A second copy in the same folder says so in a box; a polite kill ends it there too.
TEST(Shutdown, ASecondCopyEndsOnTermWhileItsBoxIsOpen) {
    QTemporaryDir folder;
    const QString program = QDir(folder.path()).filePath(QStringLiteral("oltc"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLTC_PROGRAM), program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first, second;
    for (QProcess* copy : {&first, &second})
        copy->setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString archivePath = QDir(folder.path()).filePath(QStringLiteral("archive.sqlite"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(archivePath); }, 30000));
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (said += second.readAllStandardError()).contains("oltc:"); }, 30000));
    ASSERT_EQ(::kill(pid_t(second.processId()), SIGTERM), 0);
    EXPECT_TRUE(second.waitForFinished(10000)) << "the box does not hold it";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(20000));
}

// Markers moved a moment before the signal are kept, as at "退出".
TEST_F(MainWindowTest, MarkersMovedJustBeforeASignalAreKept) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QuitSignals quit;
        quit.OnSignal([this] { window->close(); });
        const QString test = FilePath(QStringLiteral("t%1.cty").arg(signal));
        TestRecord tap = CampaignTap(1, signal);
        tap.params.iTestStep = 17;
        ASSERT_TRUE(WriteTestFile(test, tap));
        ASSERT_TRUE(window->OpenTestFile(test));
        const QString id = window->Session().ShownId();
        window->BtnAutoMarkers->click(); // 自动定位
        const TransitionMarkers placed = window->Session().Markers().Value();
        ASSERT_NE(placed.phase[0], (std::array<int, 4>{100, 200, 300, 400}));
        std::raise(signal);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
        window.reset();
        auto archive = Archive::Open(*ParseArchiveLocation(FilePath("archive.sqlite")));
        ASSERT_TRUE(archive);
        const auto kept = archive->LatestMarkers(id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->markers, placed);
        EXPECT_TRUE(Contents(FilePath("SystemFile.ini")).contains("iTestStep=17"));
        window = std::make_unique<TFrmMain>(folder.path());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

#endif

// A settings file that could not be read whole is said once, at start, and
// never written over; one that could, and cannot be written at the end, is
// said then.
class UnreadSettingsTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SystemFile.ini")));
        MainWindowTest::SetUp();
    }
};

TEST_F(UnreadSettingsTest, IsSaidOnceAndLeftAsItIs) {
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"SystemFile.ini")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].startsWith(u"设置文件")) << messages[0].toStdString();
    window.reset();
    EXPECT_EQ(messages.size(), 1) << "the refused save is not said again";
    EXPECT_TRUE(QFileInfo(FilePath("SystemFile.ini")).isDir());
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenAtTheEndIsSaid) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SystemFile.ini")));
    window.reset();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"SystemFile.ini"));
}
