/*
 * Exercises StagedSet and ClaimedNames on real files in temporary folders. A StagedSet is driven
 * in the order Prepare, Write for each member index, then Commit, inside its own scope so its
 * destructor has run before the folder is checked. The checks read back every target and list the
 * dot-named files left in the folder, so staging leaves nothing behind. For ClaimedNames, two
 * claimers on one base name get different numbers, and only what Keep marked survives.
 */
#include "FileSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as "(none)", so a target that never existed compares equal to
// the expected "(none)" below.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// ASSERT_TRUE in a void helper returns only from Put; the failure is still recorded against the
// running test.
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A set is put in place whole; a rename that fails on the way puts back
// every file as it was, also where there was none.
TEST(StagedSet, AllOrNothing) {
    struct Case {
        const char* name;
        std::vector<const char*> before; // per member; nullptr: nothing there
        int blocked;                     // member made a full folder before commit, or -1
        // Whether Commit should succeed; when false, every member other than the blocked one must
        // read as before.
        bool written;
    };
    // For example, in "middle fails, first new" member 0 had no file, so after member 1 fails it
    // must read "(none)" again, and member 2 must read "o2".
    const Case cases[] = {
        {"new set", {nullptr, nullptr, nullptr}, -1, true},
        {"over an old set", {"o0", "o1", "o2"}, -1, true},
        {"last fails over an old set", {"o0", "o1", "o2"}, 2, false},
        {"middle fails, first new", {nullptr, "o1", "o2"}, 1, false},
        {"last fails, the others new", {nullptr, nullptr, "o2"}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QStringList targets{dir.filePath("r.cfg"), dir.filePath("r.dat"),
                                  dir.filePath("r.hdr")};
        for (int i = 0; i < 3; ++i)
            if (c.before[i])
                Put(targets[i], c.before[i]);
        QString error;
        {
            StagedSet set(targets);
            ASSERT_TRUE(set.Prepare());
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(set.Write(i, "new" + QByteArray::number(i)));
            // The swap happens after the writes, so Prepare and Write succeed and only Commit's
            // rename onto a non-empty folder fails.
            if (c.blocked >= 0) {
                QFile::remove(targets[c.blocked]);
                QDir().mkpath(targets[c.blocked] + "/full");
            }
            EXPECT_EQ(set.Commit(&error), c.written) << error.toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            // The blocked member is now a folder, so it cannot be read as a file.
            if (i == c.blocked)
                continue;
            const QByteArray want = c.written     ? "new" + QByteArray::number(i)
                                    : c.before[i] ? QByteArray(c.before[i])
                                                  : QByteArray("(none)");
            EXPECT_EQ(Contents(targets[i]), want) << i;
        }
        if (!c.written) {
            // The reason names the member that failed first.
            EXPECT_TRUE(error.startsWith(targets[c.blocked])) << error.toStdString();
        }
        // No staged file and no kept old one is left.
        EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList{});
    }
}

TEST(StagedSet, ARefusedMemberStopsThePrepare) {
    QTemporaryDir dir;
    QDir().mkdir(dir.filePath("r.hdr"));
    QString error;
    {
        StagedSet set({dir.filePath("r.cfg"), dir.filePath("r.hdr")});
        EXPECT_FALSE(set.Prepare(&error));
    }
    EXPECT_TRUE(error.contains("r.hdr: 是文件夹")) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files), QStringList{});
}

// The plain name is refused because a.dat exists, and the number then holds for all three
// extensions. The second claimer skips (2), which the first holds, and (3), where a file exists,
// so it gets (4), which is given back when it is destroyed.
TEST(ClaimedNames, OneNumberForEveryName) {
    QTemporaryDir dir;
    Put(dir.filePath("a.dat"), "taken");
    Put(dir.filePath("a (3).cfg"), "taken");
    const QStringList extensions{"cfg", "dat", "hdr"};
    {
        ClaimedNames first, second;
        ASSERT_TRUE(first.Claim(dir.path(), "a", extensions));
        ASSERT_TRUE(second.Claim(dir.path(), "a", extensions));
        EXPECT_EQ(first.Paths(), (QStringList{dir.filePath("a (2).cfg"), dir.filePath("a (2).dat"),
                                              dir.filePath("a (2).hdr")}));
        EXPECT_EQ(second.Paths().front(), dir.filePath("a (4).cfg"));
        first.Keep();
    }
    // What was kept stays, what was not is given back, and nothing else was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"a (2).cfg", "a (2).dat", "a (2).hdr", "a (3).cfg", "a.dat"}));
}

// A member that is a symbolic link is never written through, whichever
// member it is, and a link put at a name between the prepare and the
// commit is replaced itself: the file it names, elsewhere, stays as it was.
TEST(StagedSet, NoMemberIsWrittenThroughALink) {
    // Each member in turn becomes a link, either before Prepare or between Write and Commit.
    for (int linked = 0; linked < 3; ++linked) {
        for (const bool meanwhile : {false, true}) {
            // For example, 21 means member 2 was linked meanwhile.
            SCOPED_TRACE(linked * 10 + meanwhile);
            QTemporaryDir dir, elsewhere;
            const QStringList targets{dir.filePath("r.cfg"), dir.filePath("r.dat"),
                                      dir.filePath("r.hdr")};
            const QString outside = elsewhere.filePath("keep.txt");
            Put(outside, "someone's file");
            for (const QString& target : targets)
                Put(target, "old");
            if (!meanwhile) {
                QFile::remove(targets[linked]);
                ASSERT_TRUE(QFile::link(outside, targets[linked]));
            }
            QString error;
            StagedSet set(targets);
            const bool prepared = set.Prepare(&error);
            EXPECT_EQ(prepared, meanwhile) << error.toStdString();
            if (prepared) {
                for (int i = 0; i < 3; ++i)
                    ASSERT_TRUE(set.Write(i, "new"));
                // The link is swapped in after staging, so Commit must replace the link itself
                // rather than follow it.
                QFile::remove(targets[linked]);
                ASSERT_TRUE(QFile::link(outside, targets[linked]));
                ASSERT_TRUE(set.Commit(&error)) << error.toStdString();
                EXPECT_FALSE(QFileInfo(targets[linked]).isSymLink());
                for (const QString& target : targets)
                    EXPECT_EQ(Contents(target), "new");
            } else {
                EXPECT_TRUE(error.contains(targets[linked] + ": 是符号链接"))
                    << error.toStdString();
                EXPECT_TRUE(QFileInfo(targets[linked]).isSymLink());
                // A refused Prepare leaves the other members untouched.
                EXPECT_EQ(Contents(targets[(linked + 1) % 3]), "old");
            }
            EXPECT_EQ(Contents(outside), "someone's file");
        }
    }
}
