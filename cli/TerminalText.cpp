/*
 * Turns messages into the bytes written to standard output and standard error, writes and flushes
 * them, and records for each stream the first write that failed so the exit path can report it.
 * Progress lines and file names take one form on a terminal and another in a pipe or a file.
 */
#include "TerminalText.h"

#include "FileNames.h"
#include "platform/System.h"

#include <cerrno>

QByteArray TerminalBytes(const QString& text) {
    return NativeFileName(text);
}

bool IsTerminal(std::FILE* stream) {
    return platform::IsTerminal(stream);
}

QString PrintedName(const QString& name, bool terminal) {
    return terminal ? VisibleText(name) : name;
}

namespace {

// Standard output and standard error are the only streams written.
int firstErrors[2] = {0, 0};

int& FirstError(std::FILE* stream) {
    static int other = 0;
    // Any stream other than stdout and stderr shares this one slot.
    return stream == stdout ? firstErrors[0] : stream == stderr ? firstErrors[1] : other;
}

} // namespace

void Write(std::FILE* stream, const QByteArray& bytes) {
    // Cleared first, so a failure that sets no errno is recorded as EIO rather than a stale
    // number.
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    // Only the first failure is kept; later ones never overwrite it.
    if (!written && FirstError(stream) == 0)
        FirstError(stream) = errno != 0 ? errno : EIO;
}

void Print(std::FILE* stream, const QString& text) {
    Write(stream, TerminalBytes(text));
}

int FirstWriteError(std::FILE* stream) {
    return FirstError(stream);
}

void Progress(std::FILE* stream, const QString& text, bool last) {
    if (IsTerminal(stream))
        Print(stream, u'\r' + text + (last ? QStringLiteral("\n") : QString()));
    else
        Print(stream, text.trimmed() + u'\n');
}
