// Writers never replace what is not a regular file, and the settings are
// read only from one of bounded size.
#include "FileTarget.h"
#include "Settings.h"
#include "TestFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The link kinds place their target (fifo, real or nowhere) in the same folder as the path.
enum class Kind { Missing, Regular, Folder, Fifo, LinkToFifo, LinkToFile, LinkToNothing };

// Makes `path` the kind of target asked for.
bool Make(const QString& folder, const QString& path, Kind kind) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Missing:
        return true;
    case Kind::Regular: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
    }
    case Kind::Folder:
        return QDir().mkdir(path);
    case Kind::Fifo:
        return mkfifo(native.constData(), 0600) == 0;
    case Kind::LinkToFifo:
        // The fixed names fifo and real are reused for the second target in each case, so they are
        // removed before that second Make.
        return mkfifo(QFile::encodeName(folder + "/fifo").constData(), 0600) == 0 &&
               QFile::link(folder + "/fifo", path);
    case Kind::LinkToNothing:
        return QFile::link(folder + "/nowhere", path);
    case Kind::LinkToFile: {
        QFile file(folder + "/real");
        return file.open(QIODevice::WriteOnly) && file.write("old") == 3 &&
               QFile::link(folder + "/real", path);
    }
    }
    // This is reached only for a value outside the enumerators.
    return false;
}

TEST(FileTarget, OnlyRegularFilesAreReplaced) {
    struct Case {
        Kind kind;
        bool written;
        const char* said; // in the reason
    };
    // An empty reason matches any error, since every string contains "".
    const Case cases[] = {
        {Kind::Missing, true, ""},
        {Kind::Regular, true, ""},
        {Kind::LinkToFile, true, ""},
        {Kind::Folder, false, "是文件夹"},
        {Kind::Fifo, false, "不是普通文件"},
        {Kind::LinkToFifo, false, "不是普通文件"},
        // Not written through: where it points may be anywhere.
        {Kind::LinkToNothing, false, "指向不存在目标的链接"},
    };
    TestRecord record;
    record.iAngle = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QTemporaryDir dir;
        const QString test = dir.filePath("t.cty");
        const QString ini = dir.filePath("SystemFile.ini");
        ASSERT_TRUE(Make(dir.path(), test, c.kind));
        QString error;
        // The same error string is reused for both calls, so the expected reason may come from
        // either one.
        EXPECT_EQ(CanWriteTarget(test, &error), c.written);
        EXPECT_EQ(WriteTestFile(test, record, &error), c.written);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
        // isFile follows links, so a written LinkToFile counts as a file.
        EXPECT_EQ(QFileInfo(test).isFile(), c.written);
        if (c.written) {
            EXPECT_EQ(QFileInfo(test).size(), kTestFileSize);
        }
        // Without these removals, the second mkfifo or open would meet the leftovers of the first
        // Make.
        QDir(dir.path()).remove("fifo");
        QDir(dir.path()).remove("real");
        ASSERT_TRUE(Make(dir.path(), ini, c.kind));
        EXPECT_EQ(WriteSettingsFile(ini, SystemSettings(), &error), c.written);
        // For LinkToFifo the fifo itself is checked: it must still be a fifo, not a file written
        // in its place.
        const QFileInfo after(c.kind == Kind::LinkToFifo ? dir.filePath("fifo") : ini);
        if (c.written) {
            EXPECT_TRUE(after.isFile());
        } else {
            EXPECT_FALSE(after.isFile()) << "replaced by a file";
            // exists() follows the dangling link and would be false, so the link is checked for
            // instead, and its target must not have been created.
            if (c.kind == Kind::LinkToNothing) {
                EXPECT_TRUE(after.isSymLink()) << "the link stays";
                EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
            } else {
                EXPECT_TRUE(after.exists());
            }
        }
    }
    // Nothing left beside the targets by the trial writes.
    QTemporaryDir dir;
    // A trial on a new name leaves no file behind.
    EXPECT_TRUE(CanWriteTarget(dir.filePath("new.cty")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    QString error;
    // A missing parent folder is refused with some reason.
    EXPECT_FALSE(CanWriteTarget(dir.filePath("no/such/folder/x.cty"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileTarget, SettingsComeOnlyFromASmallRegularFile) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile large(dir.filePath("large.ini"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write("[SetParam]\r\niTestStep=9\r\n");
    // The file starts with iTestStep=9, so getting the default back shows it was not read.
    ASSERT_TRUE(large.resize(kMaxSettingsFileSize + 1)); // sparse: no disk taken
    large.close();
    QFile small(dir.filePath("small.ini"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("[SetParam]\r\niTestStep=9\r\n");
    small.close();
    const SystemSettings defaults;
    QElapsedTimer clock;
    // The timer bounds the four refused reads; a read that blocks outright would hang the test
    // instead.
    clock.start();
    // A FIFO would block, /dev/zero never end: both read as no file.
    for (const QString& path : {fifo, QString("/dev/zero"), large.fileName(), dir.path()}) {
        const SystemSettings read = ReadSettingsFile(path);
        EXPECT_EQ(read.params.iTestStep, defaults.params.iTestStep) << path.toStdString();
        // A non-empty unreadFile marks that a file was refused.
        EXPECT_FALSE(read.unreadFile.isEmpty()) << path.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    // Under the size limit the value is read, and no file is reported as refused.
    EXPECT_EQ(ReadSettingsFile(small.fileName()).params.iTestStep, 9);
    EXPECT_TRUE(ReadSettingsFile(small.fileName()).unreadFile.isEmpty());
}

} // namespace
