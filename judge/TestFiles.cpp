/*
 * Gathers the test files named by operands and reads their bytes. CollectTestFiles sorts each
 * operand into a folder to walk, a file to keep or a refusal. It then adds what links reach and
 * reports the folders the walk could not read or skipped. ReadTest and ReadTests take each path's
 * first kTestFileSize bytes.
 */
#include "TestFiles.h"

#include "FileNames.h"
#include "NativeFile.h"
#include "SummaryFiles.h"
#include "TestFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QStringList CollectTestFiles(const QStringList& operands, QStringList& refused,
                             QStringList& skipped) {
    QStringList files;
    // One walk serves all operands, so a folder named twice, or reached from two operands, is read
    // once.
    TestFolderWalk walk;
    for (const QString& operand : operands) {
        const FileKind kind = KindOf(operand);
        if (kind == FileKind::Folder)
            files << walk.Folder(QDir::cleanPath(operand));
        else if (kind == FileKind::Missing)
            refused << operand + QCoreApplication::translate("TestFiles", "：没有这个文件");
        else if (!IsTestFileName(operand))
            refused << operand + QCoreApplication::translate(
                                     "TestFiles", "：不是测试文件：文件名不以 .cty 结尾");
        else
            files << operand;
    }
    // Links are read only after every operand is walked, so a folder also given directly counts as
    // walked before a link to it is taken.
    files << walk.Links();
    for (const TestFolderWalk::Unreadable& folder : walk.UnreadableFolders())
        refused << folder.path + QStringLiteral(": ") + SystemReason(folder.error);
    for (const TestFolderWalk::Skipped& folder : walk.SkippedFolders()) {
        const QString why =
            folder.link ? QCoreApplication::translate("TestFiles", "：指向已读过的文件夹的链接")
                        : QCoreApplication::translate("TestFiles", "：已读过的文件夹");
        skipped << folder.path + why;
    }
    return files;
}

std::optional<QByteArray> ReadTest(const QString& path, QStringList& refused) {
    QFile file;
    QString why;
    if (OpenToRead(path, file, &why) != FileKind::Regular) {
        refused << path + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    // At most kTestFileSize bytes are read: a longer file gives only its first ones, and a shorter
    // one is refused.
    QByteArray bytes = file.read(kTestFileSize);
    if (bytes.size() < kTestFileSize) {
        refused << path + QCoreApplication::translate("TestFiles", "：不是测试：短于 %1 字节")
                              .arg(kTestFileSize);
        return std::nullopt;
    }
    return bytes;
}

QList<std::pair<QString, QByteArray>> ReadTests(const QStringList& files, QStringList& refused) {
    QList<std::pair<QString, QByteArray>> tests;
    for (const QString& path : files)
        if (auto bytes = ReadTest(path, refused))
            tests.append({path, std::move(*bytes)});
    return tests;
}
