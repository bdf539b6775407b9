/*
 * Collects test files under folders while visiting each folder at most once, identified by device
 * and file number rather than by path. Folder walks one root, noting a root that is missing as
 * unreadable and one already walked as skipped. Walk recurses in sorted name order, collects
 * regular files that IsTestFileName accepts and sets links to folders aside. Links should follow
 * the roots, so a linked folder is walked only when no real folder already covered it. walked_,
 * links_, unreadable_ and skipped_ carry over between calls.
 */
#include "SummaryFiles.h"

#include "FileNames.h"
#include "TestFile.h"
#include "platform/System.h"

#include <cerrno>

namespace {

// Two paths to one folder give the same pair, which is what walked_ compares.
std::pair<unsigned long long, unsigned long long> Identity(const platform::Status& info) {
    return {static_cast<unsigned long long>(info.device),
            static_cast<unsigned long long>(info.file)};
}

bool IsLink(const QString& path) {
    return platform::LinkStatusOf(NativeFileName(path).toStdString()).kind == platform::Kind::Link;
}

} // namespace

// A root reached again is skipped, marked as a link when its own path is one.
QStringList TestFolderWalk::Folder(const QString& folder) {
    QStringList files;
    const platform::Status info = platform::StatusOf(NativeFileName(folder).toStdString());
    if (info.kind == platform::Kind::Missing)
        unreadable_ << Unreadable{folder, info.error};
    else if (!walked_.insert(Identity(info)).second)
        skipped_ << Skipped{folder, IsLink(folder)};
    else
        Walk(folder, files);
    return files;
}

QStringList TestFolderWalk::Links() {
    QStringList files;
    // Walk may add more links while the list drains; the loop runs until none is left.
    while (!links_.isEmpty()) {
        const QString link = links_.takeFirst();
        const platform::Status info = platform::StatusOf(NativeFileName(link).toStdString());
        if (info.kind == platform::Kind::Missing)
            continue; // gone since it was met
        if (walked_.insert(Identity(info)).second)
            Walk(link, files);
        else
            skipped_ << Skipped{link, true};
    }
    return files;
}

void TestFolderWalk::Walk(const QString& folder, QStringList& files) {
    std::vector<std::string> entries;
    if (int code = 0;
        !platform::FolderNames(NativeFileName(folder).toStdString(), &entries, &code)) {
        unreadable_ << Unreadable{folder, code};
        return;
    }
    QStringList names;
    for (const std::string& name : entries)
        names << FileNameFromNative(QByteArray::fromStdString(name));
    // Sorting makes the order of files independent of the order the system lists names in.
    names.sort();
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        const QByteArray native = NativeFileName(path);
        // Looks at the entry itself, so a link is seen as a link; an entry gone since listing is
        // passed over.
        platform::Status info = platform::LinkStatusOf(native.toStdString());
        if (info.kind == platform::Kind::Missing)
            continue;
        // A link is judged by what it points at; one to a folder waits until
        // every real folder is known.
        if (info.kind == platform::Kind::Link) {
            info = platform::StatusOf(native.toStdString());
            // A link whose target is missing is passed over without a record.
            if (info.kind == platform::Kind::Missing)
                continue;
            if (info.kind == platform::Kind::Folder) {
                links_ << path;
                continue;
            }
        }
        if (info.kind == platform::Kind::Folder) {
            // A folder reached again by another path is recorded as skipped, not as a link.
            if (walked_.insert(Identity(info)).second)
                Walk(path, files);
            else
                skipped_ << Skipped{path, false};
        } else if (info.kind == platform::Kind::Regular && IsTestFileName(path)) {
            files << path;
        }
    }
}
