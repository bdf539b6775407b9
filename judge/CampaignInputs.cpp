// The tests a campaign is judged from.
#include "CampaignInputs.h"

#include "SummaryFiles.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QList<TestToPrepare>
ReadTestsOf(const QStringList& paths,
            const std::function<std::optional<TransitionMarkers>(const QString&)>& kept,
            QStringList* refused, QStringList* skipped) {
    // A path names itself, or the .cty files of a folder and its folders,
    // each real folder once, as the command line walks them.
    QStringList files;
    TestFolderWalk walk;
    for (const QString& path : paths)
        files << (QFileInfo(path).isDir() ? walk.Folder(QDir::cleanPath(path)) : QStringList{path});
    files << walk.Links();
    if (skipped)
        for (const TestFolderWalk::Skipped& folder : walk.SkippedFolders())
            *skipped << folder.path;
    if (refused)
        for (const TestFolderWalk::Unreadable& folder : walk.UnreadableFolders())
            *refused << QFileInfo(folder.path).fileName();
    QList<TestToPrepare> read;
    for (const QString& file : files) {
        QFile f(file);
        auto record = std::make_shared<TestRecord>();
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(kTestFileSize);
        if (bytes.size() < kTestFileSize || !DecodeTestFile(bytes, *record)) {
            if (refused)
                *refused << QFileInfo(file).fileName();
            continue;
        }
        const QString id = TestId(bytes);
        read << TestToPrepare{record, id, file, kept ? kept(id) : std::nullopt};
    }
    return read;
}
