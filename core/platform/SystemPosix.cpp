/*
 * Implements the platform layer on POSIX calls, reporting each failure as errno through Failed.
 * TerminationHeld blocks SIGINT and SIGTERM on the calling thread for its lifetime. OnTermination
 * installs a handler that runs the cleanup and then re-raises the signal under its default action.
 * StartQuitWake instead turns the first request into a byte on a socket pair for an event loop to
 * see; StopQuitWake puts the earlier actions back and closes the pair.
 */
#include "System.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

Kind KindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISLNK(mode))
        return Kind::Link;
    if (S_ISFIFO(mode))
        return Kind::Fifo;
    if (S_ISCHR(mode))
        return Kind::CharDevice;
    if (S_ISBLK(mode))
        return Kind::BlockDevice;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    return Kind::Other;
}

// Any stat failure, including EACCES, leaves the kind Missing with errno kept in `error`.
Status StatusFrom(int result, const struct stat& info) {
    Status status;
    if (result != 0) {
        status.error = errno;
        return status;
    }
    status.kind = KindOfMode(info.st_mode);
    status.permissions = info.st_mode & 07777;
    status.device = std::uint64_t(info.st_dev);
    status.file = std::uint64_t(info.st_ino);
    return status;
}

// Always returns false, so callers can write `call() == 0 || Failed(error)`.
bool Failed(int* error) {
    if (error)
        *error = errno;
    return false;
}

} // namespace

std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // Only '/' counts here. Example: "a/b/c" gives 4, "c" gives 0, and "dir/" gives 4, its size.
    return slash == std::string::npos ? 0 : slash + 1;
}

Status StatusOf(const std::string& path) {
    struct stat info;
    const int result = ::stat(path.c_str(), &info);
    return StatusFrom(result, info);
}

Status LinkStatusOf(const std::string& path) {
    struct stat info;
    const int result = ::lstat(path.c_str(), &info);
    return StatusFrom(result, info);
}

bool SameFile(const Status& a, const Status& b) {
    // Two missing names are never the same; existing ones are the same when device and inode both
    // match.
    return a.kind != Kind::Missing && b.kind != Kind::Missing && a.device == b.device &&
           a.file == b.file;
}

File CreateNew(const std::string& path, int* error) {
    // O_EXCL fails on any existing name, and O_NOFOLLOW refuses a final link. 0666 is further
    // reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        Failed(error);
    return fd < 0 ? kNoFile : File(fd);
}

bool WriteAll(File file, const char* data, std::size_t size, int* error) {
    while (size > 0) {
        const ssize_t n = ::write(int(file), data, size);
        // An interrupted write is retried. A write of zero bytes is reported as EIO so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return Failed(error);
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool CloseFile(File file, int* error) {
    return ::close(int(file)) == 0 || Failed(error);
}

bool SyncFile(const std::string& path, int* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failed(error);
    const bool synced = ::fsync(fd) == 0;
    // errno is kept before close, which could overwrite it.
    const int syncError = errno;
    ::close(fd);
    if (!synced && error)
        *error = syncError;
    return synced;
}

bool ReplaceWith(const std::string& fresh, const std::string& target, int* error) {
    // rename replaces the target in one step, but only within one file system.
    return ::rename(fresh.c_str(), target.c_str()) == 0 || Failed(error);
}

bool AddName(const std::string& existing, const std::string& added, int* error) {
    return ::link(existing.c_str(), added.c_str()) == 0 || Failed(error);
}

bool RemoveFile(const char* path) {
    return ::unlink(path) == 0;
}

void KeepPermissions(const std::string& path, unsigned permissions) {
    ::chmod(path.c_str(), mode_t(permissions & 07777));
}

bool MakeFolder(const std::string& path, int* error) {
    return ::mkdir(path.c_str(), 0777) == 0 || Failed(error);
}

std::string CanonicalPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

bool FreeSpace(const std::string& folder, std::uint64_t* bytes, int* error) {
    struct statvfs room;
    if (::statvfs(folder.c_str(), &room) != 0)
        return Failed(error);
    *bytes = std::uint64_t(room.f_bavail) * std::uint64_t(room.f_frsize);
    return true;
}

bool FolderNames(const std::string& folder, std::vector<std::string>* names, int* error) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return Failed(error);
    // The end of the folder and a read error both stop the loop, and are not told apart. Names are
    // appended to `names`, not replacing what it held.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            names->push_back(name);
    }
    ::closedir(dir);
    return true;
}

int OpenRegularToRead(const std::string& path, Kind* kind, int* error) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        const int code = errno;
        // Only ENOENT and ENOTDIR mean nothing is there. Other errors report Regular with the
        // code, so the caller treats them as an unreadable file.
        if (code == ENOENT || code == ENOTDIR) {
            *kind = Kind::Missing;
        } else {
            *kind = Kind::Regular; // something may be there; it cannot be read
            if (error)
                *error = code;
        }
        return -1;
    }
    *kind = KindOfMode(info.st_mode);
    // For anything that is not a regular file, `kind` says what is there and `error` is left as it
    // was.
    if (!S_ISREG(info.st_mode))
        return -1;
    // Not blocking on open, in case something else was put there meanwhile;
    // what was opened is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Failed(error);
        return -1;
    }
    // If something other than a regular file was put at the path between stat and open, it is
    // closed and reported as Other.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *kind = Kind::Other;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void CloseDescriptor(int descriptor) {
    ::close(descriptor);
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

TerminationHeld::TerminationHeld() {
    // before_ is untyped storage that must be large enough to hold a sigset_t.
    static_assert(sizeof(before_) >= sizeof(sigset_t));
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(before_));
}

// Restores the mask saved at construction, so nested holds unwind in reverse order.
TerminationHeld::~TerminationHeld() {
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(before_), nullptr);
}

namespace {

// Atomic so that the handler reads a pointer stored before the handler was installed.
std::atomic<void (*)()> cleanupOnEnd{nullptr};

extern "C" void CleanUpAndEnd(int signal) {
    if (const auto cleanup = cleanupOnEnd.load())
        cleanup();
    // Both signals are still blocked inside the handler, so the re-raised one stays pending. It is
    // then delivered under the default action once the handler returns, and the program ends by
    // the signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void OnTermination(void (*cleanup)()) {
    cleanupOnEnd.store(cleanup);
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigemptyset(&action.sa_mask);
    // Both requests are blocked while the handler runs, so a second one cannot interrupt the
    // cleanup.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // Past a file-size limit a write then fails, as on a full disk, and is
    // reported, instead of ending the program with its files half-written.
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Written by the handler, read in the event loop: a handler may do little
// more than write(2).
int wake[2] = {-1, -1};
struct sigaction before[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

void WakeHandler(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    // The end is non-blocking: when the socket is full, the byte is dropped rather than the
    // handler waiting.
    [[maybe_unused]] const ssize_t n = ::write(wake[0], &byte, 1);
    // The next one is not waited for.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    // A second request finds the default action and ends the program.
    sigaction(signal, &plain, nullptr);
    errno = saved;
}

} // namespace

std::intptr_t StartQuitWake() {
    // A write end already open means a wake is running; the signals keep their actions.
    if (wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wake) != 0)
        return -1; // one at a time; the default stays
    // Both ends are non-blocking, so the handler never waits and draining stops once the socket is
    // empty.
    for (int fd : wake)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = WakeHandler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the first request interrupts.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &before[i]);
    // The event loop watches wake[1], and the handler writes to wake[0]; a socket pair carries
    // bytes both ways.
    return wake[1];
}

void DrainQuitWake() {
    char bytes[16];
    // Reads until the socket is empty, when the non-blocking read fails, or it is closed.
    while (wake[1] >= 0 && ::read(wake[1], bytes, sizeof bytes) > 0) {
    }
}

void StopQuitWake() {
    if (wake[0] < 0)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &before[i], nullptr);
    for (int& fd : wake) {
        ::close(fd);
        fd = -1;
    }
}

SerialFlow SerialFlowOf(const std::string& device) {
    // O_NONBLOCK keeps the open from waiting on the line. A device that cannot be opened reads as
    // no flow control.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return SerialFlow::None;
    termios line{};
    const bool known = ::tcgetattr(fd, &line) == 0;
    ::close(fd);
    // Hardware flow control is checked first, so a device with both flags reports Hardware.
    if (known && (line.c_cflag & CRTSCTS))
        return SerialFlow::Hardware;
    if (known && (line.c_iflag & (IXON | IXOFF)))
        return SerialFlow::Software;
    return SerialFlow::None;
}

void ShutdownSocket(std::intptr_t socket) {
    ::shutdown(int(socket), SHUT_RDWR);
}

} // namespace platform
