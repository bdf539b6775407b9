// The summary window's tests of a folder: each real folder read once, as
// the command line walks them, however links point.
#include "SampleTests.h"
#include "UDlgSummary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, unsigned seed) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SampleTestBytes(seed));
}

TEST(SummaryFolder, EachRealFolderIsReadOnce) {
    QTemporaryDir root;
    const QString campaign = root.filePath("campaign");
    Write(campaign + QStringLiteral("/t1.cty"), 1);
    Write(campaign + QStringLiteral("/sub/t2.CTY"), 2);
    Write(root.filePath("other/t3.cty"), 3);
    // Back up, twice to one folder elsewhere, and to a folder read anyway.
    for (const auto& [name, to] :
         {std::pair{"current", "."}, {"again", "../other"}, {"more", "../other"}, {"a-sub", "sub"}})
        ASSERT_TRUE(QFile::link(QString::fromLatin1(to), campaign + u'/' + name));
    QStringList refused, skipped;
    QStringList files;
    for (const TestToPrepare& t : ReadTestsOf({campaign}, {}, &refused, &skipped))
        files << QDir(root.path()).relativeFilePath(t.file);
    EXPECT_EQ(files,
              (QStringList{"campaign/sub/t2.CTY", "campaign/t1.cty", "campaign/again/t3.cty"}));
    EXPECT_TRUE(refused.isEmpty());
    for (QString& path : skipped)
        path = QDir(root.path()).relativeFilePath(path);
    const QString link = QStringLiteral("：指向已读过的文件夹的链接");
    EXPECT_EQ(skipped, (QStringList{"campaign/a-sub" + link, "campaign/current" + link,
                                    "campaign/more" + link}));
}

} // namespace
