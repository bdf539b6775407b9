/*
 * Looks up and opens files by the native byte form of a name from NativeFileName, through the
 * platform layer. KindOfMode folds that layer's kinds into the four FileKind values. Failures
 * arrive as errno codes, which SystemReason turns into the system's words. Fail stores those words
 * in the optional error out-parameter and returns false, so a caller can return its result
 * directly.
 */
#include "NativeFile.h"
#include <QCoreApplication>

#include "FileNames.h"
#include "platform/System.h"

#include <cerrno>
#include <cstring>

namespace {

FileKind KindOfMode(platform::Kind kind) {
    switch (kind) {
    case platform::Kind::Missing:
        return FileKind::Missing;
    case platform::Kind::Regular:
        return FileKind::Regular;
    case platform::Kind::Folder:
        return FileKind::Folder;
    default:
        return FileKind::Other;
    }
}

bool Fail(QString* error, int code) {
    if (error)
        *error = SystemReason(code);
    return false;
}

} // namespace

QString SystemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

FileKind KindOf(const QString& path) {
    return KindOfMode(platform::StatusOf(NativeFileName(path).toStdString()).kind);
}

QString SpecialKindName(const QString& path) {
    switch (platform::StatusOf(NativeFileName(path).toStdString()).kind) {
    case platform::Kind::Fifo:
        return QCoreApplication::translate("NativeFile", "管道文件");
    case platform::Kind::CharDevice:
        return QCoreApplication::translate("NativeFile", "字符设备");
    case platform::Kind::BlockDevice:
        return QCoreApplication::translate("NativeFile", "块设备");
    case platform::Kind::Socket:
        return QCoreApplication::translate("NativeFile", "套接字");
    default:
        return {};
    }
}

// LinkStatusOf does not follow links, so a dangling link counts as occupied here while KindOf,
// which follows it, reports Missing.
bool Occupied(const QString& path) {
    return platform::LinkStatusOf(NativeFileName(path).toStdString()).kind !=
           platform::Kind::Missing;
}

FileKind OpenToRead(const QString& path, QFile& file, QString* error) {
    platform::Kind kind = platform::Kind::Missing;
    int code = 0;
    const int fd = platform::OpenRegularToRead(NativeFileName(path).toStdString(), &kind, &code);
    if (fd < 0) {
        // A zero code leaves error untouched; the returned kind alone then says what stands there.
        if (code != 0)
            Fail(error, code);
        return KindOfMode(kind);
    }
    // With AutoCloseHandle the QFile closes fd only once it has opened it, so a failed open closes
    // fd here. Regular is still returned then, with error set, so a caller must check
    // file.isOpen() as well.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        platform::CloseDescriptor(fd);
        if (error)
            *error = file.errorString();
    }
    return FileKind::Regular;
}

bool MakeFolders(const QString& path, QString* error) {
    QByteArray native = NativeFileName(path);
    // Trailing slashes go but a lone "/" stays: "a/b//" becomes "a/b".
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return Fail(error, ENOENT);
    // An existing path succeeds only when it is a folder.
    if (const platform::Status there = platform::StatusOf(native.toStdString());
        there.kind != platform::Kind::Missing)
        return there.kind == platform::Kind::Folder || Fail(error, ENOTDIR);
    // Each missing folder from the top down; one made meanwhile by someone
    // else is as good.
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        if (int code = 0; !platform::MakeFolder(part.toStdString(), &code) && code != EEXIST)
            return Fail(error, code);
        if (slash < 0)
            break;
    }
    // Checked again because EEXIST on the last part may come from a file rather than a folder.
    const platform::Status made = platform::StatusOf(native.toStdString());
    if (made.kind == platform::Kind::Missing)
        return Fail(error, made.error);
    return made.kind == platform::Kind::Folder || Fail(error, ENOTDIR);
}
