#include "SummaryFiles.h"

#include "FileNames.h"
#include "TestFile.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

std::pair<unsigned long long, unsigned long long> Identity(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino)};
}

bool IsLink(const QString& path) {
    struct stat info;
    return ::lstat(NativeFileName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

QStringList TestFolderWalk::Folder(const QString& folder) {
    QStringList files;
    struct stat info;
    if (::stat(NativeFileName(folder).constData(), &info) != 0)
        unreadable_ << Unreadable{folder, errno};
    else if (!walked_.insert(Identity(info)).second)
        skipped_ << Skipped{folder, IsLink(folder)};
    else
        Walk(folder, files);
    return files;
}

QStringList TestFolderWalk::Links() {
    QStringList files;
    while (!links_.isEmpty()) {
        const QString link = links_.takeFirst();
        struct stat info;
        if (::stat(NativeFileName(link).constData(), &info) != 0)
            continue; // gone since it was met
        if (walked_.insert(Identity(info)).second)
            Walk(link, files);
        else
            skipped_ << Skipped{link, true};
    }
    return files;
}

void TestFolderWalk::Walk(const QString& folder, QStringList& files) {
    DIR* dir = opendir(NativeFileName(folder).constData());
    if (!dir) {
        unreadable_ << Unreadable{folder, errno};
        return;
    }
    QStringList names;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << FileNameFromNative(name);
    }
    closedir(dir);
    names.sort();
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        const QByteArray native = NativeFileName(path);
        struct stat info;
        if (::lstat(native.constData(), &info) != 0)
            continue;
        // A link is judged by what it points at; one to a folder waits until
        // every real folder is known.
        if (S_ISLNK(info.st_mode)) {
            if (::stat(native.constData(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode)) {
                links_ << path;
                continue;
            }
        }
        if (S_ISDIR(info.st_mode)) {
            if (walked_.insert(Identity(info)).second)
                Walk(path, files);
            else
                skipped_ << Skipped{path, false};
        } else if (S_ISREG(info.st_mode) && IsTestFileName(path)) {
            files << path;
        }
    }
}
