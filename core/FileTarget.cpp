/*
 * Replaces a file's content by writing a temporary file beside it and renaming that over the
 * target, and reserves fresh numbered names by creating them. StagedFile is used in order: Prepare
 * checks the target and creates the temporary, Write appends to it, Finish closes and syncs it,
 * and Commit renames it into place. Its destructor removes a temporary that was never committed.
 * Each temporary or claimed file is noted as unfinished while it exists, and the note is dropped
 * once the file is committed, kept or removed. ClaimedName holds a created empty file until Keep
 * or its destruction.
 */
#include "FileTarget.h"

#include "FileNames.h"
#include "NativeFile.h"
#include "UnfinishedFiles.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <utility>

namespace {

// Room for the temporary name's dot and suffix within a name's 255 bytes.
constexpr qsizetype kTempStemBytes = 200;

// For "notes.txt" gives ".notes.txt.<random>.part" in the same folder, so the final rename stays
// within one folder; the random part lets Prepare retry when a name is taken.
QByteArray TempNameBeside(const QByteArray& target) {
    const qsizetype start = qsizetype(platform::NameStart(target.toStdString()));
    const QByteArray folder = target.left(start);
    QByteArray stem = target.mid(start).left(kTempStemBytes);
    return folder + '.' + stem + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// Only the system reason goes into `error`, without the path; always returns false.
bool FailWith(QString* error, int code) {
    if (error)
        *error = SystemReason(code);
    return false;
}

} // namespace

// An empty result means the target may be written: nothing there, or a regular file. A name that
// is occupied yet reads as missing is a link to nothing and is refused, as are folders and other
// kinds.
QString TargetRefusal(const QString& path) {
    switch (KindOf(path)) {
    case FileKind::Missing:
        if (Occupied(path))
            return QCoreApplication::translate("FileTarget",
                                               "是指向不存在目标的链接；不会通过它写入");
        return {};
    case FileKind::Regular:
        return {};
    case FileKind::Folder:
        return QCoreApplication::translate("FileTarget", "是文件夹，不是普通文件");
    case FileKind::Other:
        break;
    }
    return QCoreApplication::translate("FileTarget", "已存在且不是普通文件");
}

StagedFile::StagedFile(const QString& target, TargetLinks links) : target_(target), links_(links) {}

// With Follow, the path the links resolve to, so the rename replaces the file they lead to and not
// the link; when it cannot be resolved, the name is used as given.
QByteArray StagedFile::NativeTarget() const {
    QByteArray target = NativeFileName(target_);
    if (links_ == TargetLinks::Follow)
        if (const std::string real = platform::CanonicalPath(target.toStdString()); !real.empty())
            target = QByteArray::fromStdString(real);
    return target;
}

// Removes the temporary unless Commit renamed it, and drops its unfinished note either way.
StagedFile::~StagedFile() {
    if (fd_ != platform::kNoFile)
        platform::CloseFile(fd_, nullptr);
    if (!committed_ && !temp_.isEmpty())
        platform::RemoveFile(NativeFileName(temp_).constData());
    ForgetUnfinished(unfinished_);
}

bool StagedFile::Fail(QString* error, int code) const {
    return FailWith(error, code);
}

bool StagedFile::Prepare(QString* error) {
    QString refusal = TargetRefusal(target_);
    // Refuse also turns away a link that leads to a regular file, which TargetRefusal would let
    // through.
    if (links_ == TargetLinks::Refuse &&
        platform::LinkStatusOf(NativeFileName(target_).toStdString()).kind == platform::Kind::Link)
        refusal = QCoreApplication::translate("FileTarget", "是符号链接；不会通过它写入");
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    const QByteArray target = NativeTarget();
    // Up to 100 random names; only EEXIST retries, and any other error ends at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = TempNameBeside(target);
        const SignalsHeld held; // made and noted as one step
        int code = 0;
        fd_ = platform::CreateNew(temp.toStdString(), &code);
        if (fd_ != platform::kNoFile) {
            // Noted once it is ours: a name noted before could be another's.
            unfinished_ = NoteUnfinished(temp);
            temp_ = FileNameFromNative(temp);
            return true;
        }
        if (code != EEXIST)
            return Fail(error, code);
    }
    return Fail(error, EEXIST);
}

// Appends to the open temporary; without Prepare or after Finish the descriptor is closed and this
// fails with EBADF.
bool StagedFile::Write(QByteArrayView bytes, QString* error) {
    if (fd_ == platform::kNoFile)
        return Fail(error, EBADF);
    int code = 0;
    return platform::WriteAll(fd_, bytes.data(), size_t(bytes.size()), &code) || Fail(error, code);
}

// A second call returns true at once; Commit calls it too, so a set can finish all members before
// renaming any.
bool StagedFile::Finish(QString* error) {
    if (temp_.isEmpty())
        return Fail(error, EBADF);
    if (finished_)
        return true;
    int code = 0;
    if (fd_ != platform::kNoFile &&
        !platform::CloseFile(std::exchange(fd_, platform::kNoFile), &code))
        return Fail(error, code);
    // A writer that opened the file by name may have replaced it: synced by name.
    if (!platform::SyncFile(NativeFileName(temp_).toStdString(), &code))
        return Fail(error, code);
    finished_ = true;
    return true;
}

bool StagedFile::Commit(QString* error) {
    if (!Finish(error))
        return false;
    const QByteArray temp = NativeFileName(temp_);
    const QByteArray target = NativeTarget();
    // Copies the permissions of an existing regular target onto the temporary so the replacement
    // keeps them; with no regular file there, the new file keeps its own.
    if (const platform::Status old = platform::LinkStatusOf(target.toStdString());
        old.kind == platform::Kind::Regular)
        platform::KeepPermissions(temp.toStdString(), old.permissions);
    if (int code = 0; !platform::ReplaceWith(temp.toStdString(), target.toStdString(), &code))
        return Fail(error, code);
    // Set before the note is dropped so the destructor will not remove the renamed file.
    committed_ = true;
    ForgetUnfinished(std::exchange(unfinished_, -1));
    return true;
}

bool WriteWholeFile(const QString& path, QByteArrayView bytes, QString* error) {
    StagedFile file(path);
    return file.Prepare(error) && file.Write(bytes, error) && file.Commit(error);
}

// Prepares a trial whose destructor removes the temporary again, so only the checks and one create
// in the folder take place.
bool CanWriteTarget(const QString& path, QString* error) {
    StagedFile trial(path);
    return trial.Prepare(error);
}

// n 1 gives "log.txt", n 3 gives "log (3).txt".
QString NumberedName(const QString& stem, int n, const QString& extension) {
    return n == 1 ? QStringLiteral("%1.%2").arg(stem, extension)
                  : QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(extension);
}

// The file is closed at once, since only its existence matters; the exclusive create fails with
// EEXIST if the name is taken.
bool CreateExclusively(const QString& path, int* code) {
    const platform::File file = platform::CreateNew(NativeFileName(path).toStdString(), code);
    if (file == platform::kNoFile)
        return false;
    platform::CloseFile(file, nullptr);
    return true;
}

// Removes the empty claimed file unless Keep was called.
ClaimedName::~ClaimedName() {
    if (!kept_ && !path_.isEmpty())
        platform::RemoveFile(NativeFileName(path_).constData());
    ForgetUnfinished(unfinished_);
}

bool ClaimedName::Claim(const QString& folder, const QString& stem, const QString& extension,
                        QString* error) {
    const QDir dir(folder);
    // Far more names than any folder holds: the bound only keeps a folder
    // that refuses every name from being tried for ever.
    for (int n = 1; n <= 100000; ++n) {
        const QString path = dir.filePath(NumberedName(stem, n, extension));
        // Occupied names are skipped without a create; a name taken between the check and the
        // create shows as EEXIST, and the next number is tried.
        if (Occupied(path))
            continue;
        int code = 0;
        if (ClaimPath(path, &code))
            return true;
        if (code != EEXIST)
            return FailWith(error, code);
    }
    return FailWith(error, EEXIST);
}

bool ClaimedName::ClaimPath(const QString& path, int* code) {
    const SignalsHeld held; // made and noted as one step
    if (!CreateExclusively(path, code))
        return false;
    unfinished_ = NoteUnfinished(NativeFileName(path));
    path_ = path;
    return true;
}

// The file stays after destruction and is no longer counted as unfinished.
void ClaimedName::Keep() {
    kept_ = true;
    ForgetUnfinished(std::exchange(unfinished_, -1));
}
