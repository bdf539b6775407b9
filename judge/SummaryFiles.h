#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <set>
#include <utility>

// The test files (.cty in any case) of folders searched through, each real
// folder once: a link to a folder that is walked anyway (`current -> .`, a
// second link to the same place) is skipped, so no loop of links runs for
// ever and no test is read twice. A link to a folder that nothing else
// reaches is followed, once, after every real folder: Folder() returns
// what lies below a folder without links, Links() what the links reach.
class TestFolderWalk {
public:
    struct Skipped {
        QString path;
        bool link = false; // else a folder given or reached twice (a bind mount)
    };
    struct Unreadable {
        QString path;
        int error = 0; // errno
    };

    // The test files of `folder` and of its folders, depth first in name
    // order; links to folders are kept for Links().
    QStringList Folder(const QString& folder);
    // The test files of the folders the links met so far reach and nothing
    // else did, in the order met (and the links met in those, after them).
    QStringList Links();

    const QList<Skipped>& SkippedFolders() const { return skipped_; }
    const QList<Unreadable>& UnreadableFolders() const { return unreadable_; }

private:
    void Walk(const QString& folder, QStringList& files);

    std::set<std::pair<unsigned long long, unsigned long long>> walked_; // device, inode
    QStringList links_;
    QList<Skipped> skipped_;
    QList<Unreadable> unreadable_;
};
