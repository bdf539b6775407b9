/*
 * Writes a group of files as one unit on top of StagedFile, and picks fresh numbered names for
 * such a group. A StagedSet is used in order: Prepare stages a temporary file beside each target,
 * Write fills member i, and Commit renames the staged files in place one by one. Before any
 * rename, Commit finishes every member and keeps whatever stands at each target under a second
 * name. If a rename fails, it puts the kept files back. ClaimedNames reserves one name per
 * extension at a single shared number by creating the files, and the claims are removed when
 * dropped unless Keep was called.
 */
#include "FileSet.h"

#include "FileNames.h"
#include "NativeFile.h"
#include "UnfinishedFiles.h"
#include "platform/System.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>

namespace {

// Fills `error` as "target: reason" when one is given and always returns false, so a caller can
// return it directly; with an empty target the message starts with the colon.
bool FailWith(QString* error, const QString& target, const QString& why) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(target, why);
    return false;
}

// What stood at a target before the set replaced it.
struct Kept {
    QByteArray target;
    QByteArray copy;    // a second name of the old file; empty when there was none
    bool moved = false; // the old file was renamed away (no hard links here)
};

// A hidden name in the target's own folder, such as ".data.bin.<random>.old" for "data.bin", so
// the hard link or rename stays on one file system; the stem is cut to 200 bytes to leave room for
// the suffix.
QByteArray NameBeside(const QByteArray& target) {
    const qsizetype start = qsizetype(platform::NameStart(target.toStdString()));
    return target.left(start) + '.' + target.mid(start).left(200) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".old";
}

// Puts back what stood at the targets of `kept` before.
void Undo(const std::vector<Kept>& kept, size_t replaced) {
    // `replaced` counts the members already renamed into place, the first ones in order. A target
    // with no copy had nothing before, so it is removed only if replaced. A copy goes back over
    // the target when its member was replaced or the old file was renamed away; an unused hard
    // link is just removed.
    for (size_t i = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        if (k.copy.isEmpty()) {
            if (i < replaced)
                platform::RemoveFile(k.target.constData());
        } else if (i < replaced || k.moved) {
            platform::ReplaceWith(k.copy.toStdString(), k.target.toStdString(), nullptr);
        } else {
            platform::RemoveFile(k.copy.constData());
        }
    }
}

} // namespace

StagedSet::StagedSet(const QStringList& targets) : targets_(targets) {}

// Clears earlier members first, so calling it again starts over; it stops at the first refused
// target, leaving files_ shorter than targets_, which Commit then rejects.
bool StagedSet::Prepare(QString* error) {
    files_.clear();
    for (const QString& target : targets_) {
        files_.push_back(std::make_unique<StagedFile>(target, TargetLinks::Refuse));
        if (QString why; !files_.back()->Prepare(&why))
            return FailWith(error, target, why);
    }
    return true;
}

// An index outside the prepared members fails with EBADF and no target in the message.
bool StagedSet::Write(int i, const QByteArray& bytes, QString* error) {
    if (i < 0 || size_t(i) >= files_.size())
        return FailWith(error, QString(), SystemReason(EBADF));
    QString why;
    return files_[size_t(i)]->Write(bytes, &why) || FailWith(error, targets_[i], why);
}

// Fails with EBADF unless Prepare staged every target.
bool StagedSet::Commit(QString* error) {
    if (files_.size() != size_t(targets_.size()))
        return FailWith(error, QString(), SystemReason(EBADF));
    // Everything on the disk before anything is replaced.
    for (size_t i = 0; i < files_.size(); ++i)
        if (QString why; !files_[i]->Finish(&why))
            return FailWith(error, targets_[int(i)], why);
    const SignalsHeld held; // no signal between the first rename and the last
    std::vector<Kept> kept;
    for (const QString& path : targets_) {
        // The names themselves: a link put at one meanwhile is replaced, and
        // put back on failure, as a file is.
        Kept k{NativeFileName(path), {}, false};
        // Missing targets and folders get no copy; anything else, a link included since the name's
        // own status is read, is kept under a name beside it.
        if (const platform::Kind kind = platform::LinkStatusOf(k.target.toStdString()).kind;
            kind != platform::Kind::Missing && kind != platform::Kind::Folder) {
            k.copy = NameBeside(k.target);
            if (!platform::AddName(k.target.toStdString(), k.copy.toStdString(), nullptr)) {
                // A file system without hard links: the old file steps aside.
                if (int code = 0;
                    !platform::ReplaceWith(k.target.toStdString(), k.copy.toStdString(), &code)) {
                    k.copy.clear();
                    // Nothing has been replaced yet, so the old files moved aside so far go back
                    // and the extra links are removed.
                    Undo(kept, 0);
                    return FailWith(error, path, SystemReason(code));
                }
                k.moved = true;
            }
        }
        kept.push_back(k);
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        if (QString why; !files_[i]->Commit(&why)) {
            // Members 0 to i-1 are in place already, so Undo puts back what each of them replaced.
            Undo(kept, i);
            return FailWith(error, targets_[int(i)], why);
        }
    }
    // The kept copies go only after every rename succeeded; a failure to remove one is not
    // reported.
    for (const Kept& k : kept)
        if (!k.copy.isEmpty())
            platform::RemoveFile(k.copy.constData());
    return true;
}

bool WriteWholeSet(const QStringList& targets, const std::vector<QByteArray>& contents,
                   QString* error) {
    StagedSet set(targets);
    if (!set.Prepare(error))
        return false;
    // Members past the end of `contents` are committed empty; more contents than targets fail at
    // Write.
    for (size_t i = 0; i < contents.size(); ++i)
        if (!set.Write(int(i), contents[i], error))
            return false;
    return set.Commit(error);
}

bool ClaimedNames::Claim(const QString& folder, const QString& stem, const QStringList& extensions,
                         QString* error) {
    const QDir dir(folder);
    // Example: stem "run" with extensions cfg and dat first tries "run.cfg" and "run.dat"; if
    // "run.dat" is taken, the claim on "run.cfg" is released and number 2 tries "run (2).cfg" and
    // "run (2).dat".
    for (int n = 1; n <= 100000; ++n) {
        claims_.clear(); // what an earlier number took is given back
        bool taken = false;
        for (const QString& extension : extensions) {
            const QString path = dir.filePath(NumberedName(stem, n, extension));
            if (Occupied(path)) {
                taken = true;
                break;
            }
            auto claim = std::make_unique<ClaimedName>();
            int code = 0;
            if (!claim->ClaimPath(path, &code)) {
                // Only EEXIST means the name was taken in between; any other error ends the
                // search.
                if (code != EEXIST) {
                    claims_.clear();
                    return FailWith(error, path, SystemReason(code));
                }
                taken = true;
                break;
            }
            claims_.push_back(std::move(claim));
        }
        // With no extensions this returns true at once, holding no claims.
        if (!taken)
            return true;
    }
    claims_.clear();
    return FailWith(error, folder, SystemReason(EEXIST));
}

QStringList ClaimedNames::Paths() const {
    QStringList paths;
    for (const auto& claim : claims_)
        paths << claim->Path();
    return paths;
}

// Makes every claimed file stay when the claims are destroyed.
void ClaimedNames::Keep() {
    for (const auto& claim : claims_)
        claim->Keep();
}
