// What the system layer promises, checked alike on Linux and on Windows (built
// with MinGW and run under Wine by scripts/check-windows). Plain C++, as
// neither Qt nor GoogleTest is built for Windows here: a table of cases, one
// line each, and "N passed, M failed" at the end.
//
//   system_tests FOLDER    FOLDER empty and writable; "prepared/" in it may
//                          hold links made for a system whose calls cannot
//                          make them (Wine)

#include "platform/System.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>

#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using platform::Kind;

std::string work;   // this run's folder
std::string linkOf; // how the link cases got their links: "" none, "system", "prepared"

// A result: empty when the case holds; "not run: ..." when it cannot be
// tried on this system.
using Result = std::string;
const std::string kNotRun = "not run: ";

// Builds the path from a u8string so the bytes are read as UTF-8 on both systems, not in the
// narrow code page Windows would otherwise apply; the Chinese names in ChineseNames depend on
// this.
std::filesystem::path Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Joins with "/" on every system: a work of "/tmp/t" and "claimed" give "/tmp/t/claimed". Cases
// share one folder, so each must pick names no other case uses.
std::string In(const std::string& name) {
    return work + "/" + name;
}

// Reads the whole file as bytes. A file that does not open yields "<unreadable>", which no case
// expects as content, so a missing file fails a comparison instead of passing as empty.
std::string Read(const std::string& path) {
    std::ifstream in(Path(path), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<unreadable>");
}

// Writes through platform::CreateNew, so it fails when the name already exists. It returns false
// if the create, the write or the close fails.
bool Put(const std::string& path, const std::string& text) {
    const platform::File file = platform::CreateNew(path, nullptr);
    if (file == platform::kNoFile)
        return false;
    const bool written = platform::WriteAll(file, text.data(), text.size(), nullptr);
    // CloseFile comes first in the && so the file is closed even after a failed write.
    return platform::CloseFile(file, nullptr) && written;
}

// Gives the number with the C library's message for it, e.g. "2 (" followed by strerror's text and
// ")".
std::string Errno(int code) {
    return std::to_string(code) + " (" + std::strerror(code) + ")";
}

// Returns from the enclosing case with the failing expression and its line. It expands to a bare
// if with no braces, so it must stand as a statement of its own, never as the branch of an if that
// has an else.
#define EXPECT(what)                                                                               \
    if (!(what))                                                                                   \
    return std::string(#what) + " is false (line " + std::to_string(__LINE__) + ")"

// A link at `name` to `target`, made by the system's own call.
bool MakeLink(const std::string& target, const std::string& name) {
#ifdef _WIN32
    ::CreateSymbolicLinkW(Path(name).c_str(), Path(target).filename().c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Wine answers success and makes nothing.
    return ::GetFileAttributesW(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() != ERROR_FILE_NOT_FOUND;
#else
    // Only the target's last part is stored, so the link is relative and resolves inside its own
    // folder. "nowhere" is never created, which leaves "dangling" pointing at nothing.
    return ::symlink(Path(target).filename().c_str(), name.c_str()) == 0;
#endif
}

// "link" to "pointed" (holding "kept") and "dangling" to "nowhere", in
// `folder`; false when there are none.
bool Links(std::string* folder) {
    *folder = In("links");
    // Runs on the first call only; later calls reuse linkOf. It tries the system's own call first,
    // then falls back to a "prepared" folder under work whose "pointed" is a regular file. The
    // results of MakeFolder and Put are not checked here.
    if (linkOf.empty()) {
        platform::MakeFolder(*folder, nullptr);
        Put(*folder + "/pointed", "kept");
        if (MakeLink(*folder + "/pointed", *folder + "/link") &&
            MakeLink(*folder + "/nowhere", *folder + "/dangling"))
            linkOf = "system";
        else if (platform::StatusOf(In("prepared/pointed")).kind == Kind::Regular)
            linkOf = "prepared";
        else
            linkOf = "none";
    }
    // With prepared links, every link case works in work/prepared instead of work/links.
    if (linkOf == "prepared")
        *folder = In("prepared");
    // True for both "system" and "prepared".
    return linkOf != "none";
}

// CreateNew must be exclusive. A second create of the same name fails with EEXIST while the first
// handle is still open, and that first handle can still write. Errors come back as errno values on
// both systems.
Result SecondClaimRefused() {
    const std::string path = In("claimed");
    int error = 0;
    const platform::File first = platform::CreateNew(path, &error);
    EXPECT(first != platform::kNoFile);
    EXPECT(platform::CreateNew(path, &error) == platform::kNoFile);
    EXPECT(error == EEXIST);
    EXPECT(platform::WriteAll(first, "first", 5, &error));
    EXPECT(platform::CloseFile(first, &error));
    EXPECT(Read(path) == "first");
    return {};
}

// CreateNew at a name that is a link must fail with EEXIST whether the link points at a file or at
// nothing, and must write nothing through it.
Result ClaimAtLinkRefused() {
    std::string folder;
    if (!Links(&folder))
        return kNotRun + "no link can be made here";
    for (const char* name : {"/link", "/dangling"}) {
        int error = 0;
        EXPECT(platform::CreateNew(folder + name, &error) == platform::kNoFile);
        // The link's name goes into the result, so a failure shows which of the two links gave
        // which errno.
        if (error != EEXIST)
            return std::string(name) + ": " + Errno(error);
    }
    // "pointed" still holds its text, and "nowhere" was not created through the dangling link.
    EXPECT(Read(folder + "/pointed") == "kept");
    EXPECT(platform::StatusOf(folder + "/nowhere").kind == Kind::Missing);
    return {};
}

// LinkStatusOf reports the name itself, while StatusOf follows the link: to a Regular file for
// "link" and to Missing for "dangling".
Result LinkSeenAsLink() {
    std::string folder;
    if (!Links(&folder))
        return kNotRun + "no link can be made here";
    if (linkOf == "prepared")
        return kNotRun + "this system shows no links to its programs (Wine)";
    EXPECT(platform::LinkStatusOf(folder + "/link").kind == Kind::Link);
    EXPECT(platform::LinkStatusOf(folder + "/dangling").kind == Kind::Link);
    EXPECT(platform::StatusOf(folder + "/link").kind == Kind::Regular);
    EXPECT(platform::StatusOf(folder + "/dangling").kind == Kind::Missing);
    return {};
}

// Must run after the other link cases: afterwards "link" is a regular file holding "fresh", while
// "pointed" keeps "kept", because ReplaceWith replaced the name and not the file it pointed at.
Result ReplacedLinkIsTheName() {
    std::string folder;
    if (!Links(&folder))
        return kNotRun + "no link can be made here";
    const std::string fresh = folder + "/fresh";
    EXPECT(Put(fresh, "fresh"));
    int error = 0;
    EXPECT(platform::ReplaceWith(fresh, folder + "/link", &error));
    EXPECT(Read(folder + "/pointed") == "kept");
    EXPECT(Read(folder + "/link") == "fresh");
    EXPECT(platform::LinkStatusOf(folder + "/link").kind == Kind::Regular);
    return {};
}

// The staged-write pattern: a temporary file beside the target is written in two halves, closed,
// synced and then moved over the target. Until the move, the target keeps both its content and its
// identity.
Result ReplacementKeepsOldUntilWhole() {
    const std::string target = In("book.xlsx"), temp = In(".book.xlsx.part");
    EXPECT(Put(target, "old"));
    const platform::Status before = platform::StatusOf(target);
    int error = 0;
    const platform::File file = platform::CreateNew(temp, &error);
    EXPECT(file != platform::kNoFile);
    // 1 << 20 gives 1048576 bytes, written as two halves of 524288 each.
    const std::string fresh(1 << 20, 'n');
    EXPECT(platform::WriteAll(file, fresh.data(), fresh.size() / 2, &error));
    EXPECT(Read(target) == "old");
    // SameFile against the status taken before checks that the target is still the same file, not
    // merely one with the same content.
    EXPECT(platform::SameFile(platform::StatusOf(target), before));
    EXPECT(platform::WriteAll(file, fresh.data() + fresh.size() / 2, fresh.size() / 2, &error));
    EXPECT(platform::CloseFile(file, &error));
    EXPECT(platform::SyncFile(temp, &error));
    EXPECT(Read(target) == "old");
    EXPECT(platform::ReplaceWith(temp, target, &error));
    EXPECT(Read(target) == fresh);
    // After the replacement the temporary name is gone, so ReplaceWith moved the file rather than
    // copying it.
    EXPECT(platform::StatusOf(temp).kind == Kind::Missing);
    return {};
}

// Replacing from a source that does not exist must fail with ENOENT and leave the target alone. On
// Windows a second part also holds the target open with read sharing only, so nothing may delete
// or rename over it; ReplaceWith must then fail with EACCES and leave both files as they were.
Result FailedReplacementKeepsOld() {
    const std::string target = In("kept.xlsx");
    EXPECT(Put(target, "old"));
    int error = 0;
    EXPECT(!platform::ReplaceWith(In("never-made"), target, &error));
    EXPECT(error == ENOENT);
    EXPECT(Read(target) == "old");
#ifdef _WIN32
    // Open in another program that lets nobody delete it (a spreadsheet).
    const std::string fresh = In("fresh.xlsx");
    EXPECT(Put(fresh, "new"));
    // FILE_SHARE_READ alone, without FILE_SHARE_DELETE, keeps other handles from deleting or
    // renaming the file while this one is open.
    const HANDLE open = ::CreateFileW(Path(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    EXPECT(open != INVALID_HANDLE_VALUE);
    // The result is kept and the handle closed before any EXPECT, so an early return from the case
    // cannot leave the target held open.
    const bool replaced = platform::ReplaceWith(fresh, target, &error);
    ::CloseHandle(open);
    EXPECT(!replaced);
    EXPECT(error == EACCES);
    EXPECT(Read(target) == "old");
    EXPECT(Read(fresh) == "new");
#endif
    return {};
}

// A write to a device that is always full must fail with ENOSPC. OLTC_FULL_DEVICE names that
// device; without it, /dev/full is used here on POSIX, and on Windows the case does not run.
// FreeSpace must then report room in work and fail with ENOENT for a folder that does not exist.
Result FullDiskReported() {
    const char* device = std::getenv("OLTC_FULL_DEVICE");
#ifdef _WIN32
    if (!device)
        return kNotRun + "no full device named (OLTC_FULL_DEVICE)";
    const HANDLE handle =
        ::CreateFileW(Path(device).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return kNotRun + std::string(device) + " does not open";
    // Wraps the handle as a platform::File so that WriteAll and CloseFile accept it.
    const platform::File full = platform::File(handle);
#else
    // A named device takes the place of /dev/full here too.
    const int fd = ::open(device ? device : "/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return kNotRun + "no /dev/full";
    const platform::File full = fd;
#endif
    // 64 << 10 gives 65536 bytes, more than any single write could place on a full device.
    const std::string chunk(64 << 10, 'x');
    int error = 0;
    const bool written = platform::WriteAll(full, chunk.data(), chunk.size(), &error);
    // Closed before the checks, so an early return cannot leak the handle.
    platform::CloseFile(full, nullptr);
    EXPECT(!written);
    if (error != ENOSPC)
        return "the write failed with " + Errno(error);
    std::uint64_t room = 0;
    EXPECT(platform::FreeSpace(work, &room, &error));
    EXPECT(room > 0);
    EXPECT(!platform::FreeSpace(In("no-such-folder"), &room, &error));
    EXPECT(error == ENOENT);
    return {};
}

// A full round trip with non-ASCII UTF-8 names: the folder is made (a second MakeFolder fails with
// EEXIST), a file is staged, synced and moved in, the folder is listed, the path is made canonical
// and the file is opened to read.
Result ChineseNames() {
    const std::string folder = In("变压器记录"), temp = folder + "/.试验.part";
    const std::string target = folder + "/有载分接开关试验.cty";
    int error = 0;
    EXPECT(platform::MakeFolder(folder, &error));
    // The && reads error only after the failing call has set it.
    EXPECT(!platform::MakeFolder(folder, &error) && error == EEXIST);
    EXPECT(Put(temp, "波形"));
    EXPECT(platform::SyncFile(temp, &error));
    EXPECT(platform::ReplaceWith(temp, target, &error));
    std::vector<std::string> names;
    EXPECT(platform::FolderNames(folder, &names, &error));
    // Exactly one name: the temporary name is gone, and the listing leaves out "." and "..".
    EXPECT(names == std::vector<std::string>{"有载分接开关试验.cty"});
    EXPECT(Read(target) == "波形");
    EXPECT(platform::StatusOf(target).kind == Kind::Regular);
    // Only the end of the canonical path is compared, because work itself may resolve to a
    // different form. The ending is written with "/", so CanonicalPath must use forward slashes on
    // Windows as well.
    const std::string canonical = platform::CanonicalPath(target);
    const std::string ending = "/变压器记录/有载分接开关试验.cty";
    // Strictly longer, so something must come before the folder's name.
    EXPECT(canonical.size() > ending.size() &&
           canonical.compare(canonical.size() - ending.size(), ending.size(), ending) == 0);
    EXPECT(platform::SameFile(platform::StatusOf(canonical), platform::StatusOf(target)));
    Kind kind = Kind::Missing;
    // OpenRegularToRead gives an int descriptor and reports through kind what the name turned out
    // to be.
    const int fd = platform::OpenRegularToRead(target, &kind, &error);
    EXPECT(fd >= 0 && kind == Kind::Regular);
    platform::CloseDescriptor(fd);
    return {};
}

// AddName gives one file a second name, and SameFile must see both names as one file. Two files
// with equal content stay apart, and a missing path is not even the same as itself. A folder's
// ".." must match work both by identity and by canonical path, and a path that does not exist has
// an empty canonical path.
Result IdentityOfFilesAndFolders() {
    const std::string a = In("one"), b = In("other"), second = In("second-name");
    int error = 0;
    EXPECT(Put(a, "1") && Put(b, "1"));
    EXPECT(platform::AddName(a, second, &error));
    EXPECT(platform::SameFile(platform::StatusOf(a), platform::StatusOf(second)));
    EXPECT(!platform::SameFile(platform::StatusOf(a), platform::StatusOf(b)));
    EXPECT(!platform::SameFile(platform::StatusOf(In("gone")), platform::StatusOf(In("gone"))));
    const std::string sub = In("sub");
    EXPECT(platform::MakeFolder(sub, &error));
    EXPECT(platform::StatusOf(sub).kind == Kind::Folder);
    EXPECT(platform::SameFile(platform::StatusOf(sub + "/.."), platform::StatusOf(work)));
    EXPECT(platform::CanonicalPath(sub + "/..") == platform::CanonicalPath(work));
    EXPECT(platform::CanonicalPath(In("gone")).empty());
    return {};
}

Result OnlyRegularFilesOpen() {
    int error = 0;
    // kind starts as Other so the first check shows that the call set it to Missing.
    Kind kind = Kind::Other;
    EXPECT(platform::OpenRegularToRead(In("missing"), &kind, &error) < 0);
    EXPECT(kind == Kind::Missing);
    EXPECT(platform::MakeFolder(In("folder"), &error));
    EXPECT(platform::OpenRegularToRead(In("folder"), &kind, &error) < 0);
    EXPECT(kind == Kind::Folder);
    // The name is plain ASCII, so the narrow form of the path names the same file on both systems.
    std::FILE* file = std::fopen(Path(In("plain")).string().c_str(), "w");
    EXPECT(file);
    EXPECT(!platform::IsTerminal(file));
    std::fclose(file);
    const int fd = platform::OpenRegularToRead(In("plain"), &kind, &error);
    EXPECT(fd >= 0 && kind == Kind::Regular);
    platform::CloseDescriptor(fd);
    return {};
}

// The child's half: a staged file half-written beside an older target, and
// a wait far longer than the parent's for it.
const char* childTemp = nullptr;
// Handler passed to OnTermination. It removes the staged file only once childTemp is set, which
// happens at the end of the held block in ChildWrites.
void RemoveChildTemp() {
    if (childTemp)
        platform::RemoveFile(childTemp);
}

void Pause(int milliseconds) {
#ifdef _WIN32
    ::Sleep(DWORD(milliseconds));
#else
    ::usleep(useconds_t(milliseconds) * 1000);
#endif
}

// Runs only in the child process and never returns. If nothing interrupts it within the 30-second
// pause, it exits with 3, so a code of 3 means the interruption did not end it.
[[noreturn]] void ChildWrites(const std::string& folder, bool cleanUp, void (*ready)()) {
    // Static, so the pointer stored in childTemp keeps pointing at live storage whenever the
    // handler runs.
    static std::string temp;
    temp = folder + "/.target.part";
    // Only the "request" child installs the handler. The "kill" child leaves its staged file
    // behind, and KillLeavesTargetWhole does not look at it.
    if (cleanUp)
        platform::OnTermination(RemoveChildTemp);
    {
        const platform::TerminationHeld held; // made and noted as one step
        const platform::File file = platform::CreateNew(temp, nullptr);
        const std::string half(1 << 20, 'n');
        platform::WriteAll(file, half.data(), half.size(), nullptr);
        // Signalled after half of the data is written and while the hold is still in place, so the
        // parent's interruption lands during the 300 ms pause and has to wait for the hold to end.
        ready();
        // A request that comes meanwhile waits for the name to be noted:
        // without the hold the file would be left behind.
        Pause(300);
        if (cleanUp)
            childTemp = temp.c_str();
    }
    // The parent interrupts long before this runs out; it waits at most 20 seconds.
    Pause(30000);
    std::exit(3);
}

// Starts a child that writes into `folder`, interrupts it once it has
// written half, and says how it ended.
Result Interrupted(const std::string& folder, bool request, std::string* how);

#ifdef _WIN32
// Set from argv[0] in main, so that Interrupted can start this same program again as the child.
std::string self;

// Returning TRUE marks Ctrl+C as handled, so the default handler does not end this program. main
// installs it.
BOOL WINAPI Swallow(DWORD) {
    return TRUE;
}

// Opened by name in the child; SetReady sets it once half the data is written.
HANDLE readyEvent = nullptr;
void SetReady() {
    ::SetEvent(readyEvent);
}

// Starts this program again with "--child", the mode, the folder and the event's name. It waits up
// to 20 s for the event, then sends Ctrl+C to the console or ends the child with code 9.
Result Interrupted(const std::string& folder, bool request, std::string* how) {
    // The parent's process id in the name keeps two runs at the same time from sharing one event.
    const std::wstring event = L"oltc-system-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    std::wstring command = L"\"" + Path(self).wstring() + L"\" --child " +
                           (request ? L"request " : L"kill ") + L"\"" + Path(folder).wstring() +
                           L"\" " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &child))
        return "the child did not start";
    const bool started = ::WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0;
    bool sent = false;
    if (started && request) {
        // Group 0 is every program on this console, this one included, and Swallow absorbs it
        // here.
        sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    // If Ctrl+C could not be sent, the child is ended anyway so it does not sit out its 30
    // seconds.
    if (!request || !sent)
        ::TerminateProcess(child.hProcess, 9);
    const bool ended = ::WaitForSingleObject(child.hProcess, 20000) == WAIT_OBJECT_0;
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    // A child still running after 20 s is ended. The code read above is then STILL_ACTIVE (259),
    // which the mapping below reports as a number.
    if (!ended)
        ::TerminateProcess(child.hProcess, 9);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(ready);
    // Checked after every handle is closed, so neither early return leaks one.
    if (!started)
        return "the child never wrote";
    if (request && !sent)
        return kNotRun + "no console to send Ctrl+C through (run it in one)";
    // Windows ends a program by Ctrl+C with STATUS_CONTROL_C_EXIT, Wine with 0;
    // the child's own end would be 3.
    *how = code == STATUS_CONTROL_C_EXIT || code == 0 ? "request"
           : code == 9                                ? "kill"
                                                      : std::to_string(code);
    return {};
}

// The arguments are "--child", the mode, the folder and the event name; with fewer than five it
// exits 2. It does not return otherwise, since ChildWrites ends the process.
int Child(int argc, char** argv) {
    if (argc < 5)
        return 2;
    const std::wstring event = Path(argv[4]).wstring();
    readyEvent = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, event.c_str());
    ChildWrites(argv[3], std::strcmp(argv[2], "request") == 0, SetReady);
}
#else
int readyPipe = -1;
void SetReady() {
    // The result is ignored: a failed write shows in the parent as no byte before its 20-second
    // limit.
    [[maybe_unused]] const ssize_t n = ::write(readyPipe, "r", 1);
}

// Forks. The child stages its file, and the parent waits up to 20 s for one byte on the pipe, then
// sends SIGTERM for a request or SIGKILL.
Result Interrupted(const std::string& folder, bool request, std::string* how) {
    int ready[2];
    if (::pipe(ready) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    // The child never leaves this branch, since ChildWrites exits. main flushes stdout after each
    // case, so the forked child inherits no pending output that it could print a second time.
    if (child == 0) {
        ::close(ready[0]);
        readyPipe = ready[1];
        ChildWrites(folder, request, SetReady);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char byte;
    const bool started = ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, request ? SIGTERM : SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0); // the signal ends it at once
    if (!started)
        return "the child never wrote";
    *how = !WIFSIGNALED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
           : WTERMSIG(status) == SIGTERM ? "request"
           : WTERMSIG(status) == SIGKILL ? "kill"
                                         : "signal " + std::to_string(WTERMSIG(status));
    return {};
}
#endif

// Ending the child with no chance to react, mid-write, must leave the target with its old content.
// Whether the staged file remains is not checked.
Result KillLeavesTargetWhole() {
    const std::string folder = In("killed");
    EXPECT(platform::MakeFolder(folder, nullptr));
    EXPECT(Put(folder + "/target", "old"));
    std::string how;
    if (Result r = Interrupted(folder, false, &how); !r.empty())
        return r;
    EXPECT(how == "kill");
    EXPECT(Read(folder + "/target") == "old");
    return {};
}

// The request arrives while the hold is in place. Once the hold ends, the handler must remove the
// staged file, and the target must keep its old content.
Result RequestRemovesUnfinished() {
    const std::string folder = In("requested");
    EXPECT(platform::MakeFolder(folder, nullptr));
    EXPECT(Put(folder + "/target", "old"));
    std::string how;
    if (Result r = Interrupted(folder, true, &how); !r.empty())
        return r;
    // Any other end, such as "exit 3" when the request did not stop the child, fails the case with
    // that end as the reason.
    if (how != "request")
        return "the child ended by " + how;
    EXPECT(Read(folder + "/target") == "old");
    EXPECT(platform::StatusOf(folder + "/.target.part").kind == Kind::Missing);
    return {};
}

#ifdef _WIN32
// Sends a termination request to this program (and the console's others).
bool RequestTermination() {
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

// On Windows, select ignores its first argument. The wait is split into seconds and microseconds:
// 5000 gives {5, 0} and 250 gives {0, 250000}.
bool Readable(std::intptr_t socket, int milliseconds) {
    fd_set read;
    FD_ZERO(&read);
    FD_SET(SOCKET(socket), &read);
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::select(0, &read, nullptr, nullptr, &wait) == 1;
}
#else
bool RequestTermination() {
    // SIGINT to this program itself, which the quit wake under test must turn into a readable
    // socket.
    return ::raise(SIGINT) == 0;
}

bool Readable(std::intptr_t socket, int milliseconds) {
    pollfd wait{int(socket), POLLIN, 0};
    return ::poll(&wait, 1, milliseconds) == 1;
}
#endif

#ifdef _WIN32
// Two connected sockets (Windows has no socketpair).
bool SocketPair(std::intptr_t pair[2]) {
    // Winsock must be started before any socket call in this program.
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    // The address is zeroed apart from family and host, so its port is 0: the system picks one,
    // and getsockname reads it back so that connect can reach it.
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    ::listen(listener, 1);
    const SOCKET one = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A connect to a listening socket completes through the backlog, so accept here returns at
    // once with the other end.
    const bool connected = ::connect(one, reinterpret_cast<sockaddr*>(&address), size) == 0;
    const SOCKET other = connected ? ::accept(listener, nullptr, nullptr) : INVALID_SOCKET;
    ::closesocket(listener);
    pair[0] = std::intptr_t(one);
    pair[1] = std::intptr_t(other);
    // True only when a connection was accepted. Failures of bind or listen show up as a failed
    // connect.
    return other != INVALID_SOCKET;
}

// One byte; a read still waiting after five seconds fails.
long Receive(std::intptr_t socket) {
    // On Windows SO_RCVTIMEO takes a DWORD in milliseconds; the POSIX version passes a timeval of
    // {5, 0} for the same five seconds.
    const DWORD wait = 5000;
    ::setsockopt(SOCKET(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait),
                 sizeof wait);
    char byte;
    // recv returns 1 for a byte, 0 when the stream has ended, and -1 on an error or a time-out.
    return ::recv(SOCKET(socket), &byte, 1, 0);
}

void CloseSocket(std::intptr_t socket) {
    ::closesocket(SOCKET(socket));
}
#else
bool SocketPair(std::intptr_t pair[2]) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return false;
    pair[0] = fds[0];
    pair[1] = fds[1];
    return true;
}

long Receive(std::intptr_t socket) {
    const timeval wait{5, 0};
    ::setsockopt(int(socket), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte;
    return long(::recv(int(socket), &byte, 1, 0));
}

void CloseSocket(std::intptr_t socket) {
    ::close(int(socket));
}
#endif

// What the archive does to a statement that outlives its time: the wait
// blocked on the connection's socket ends.
Result ShutdownEndsBlockedRead() {
    std::intptr_t pair[2];
    EXPECT(SocketPair(pair));
    // Starts at 1 so the check below fails if the reader never stores a result.
    long received = 1;
    auto ended = std::chrono::steady_clock::now();
    // As a database client waits: for the socket to be readable, then reads.
    std::thread reader([&] {
        // The result is ignored: after a shutdown the socket becomes readable, and otherwise the
        // wait ends after 5 s; either way recv follows.
        Readable(pair[0], 5000);
        received = Receive(pair[0]);
        ended = std::chrono::steady_clock::now();
    });
    Pause(200); // the read is blocked by now, or blocks on a shut socket
    // Taken just before the shutdown, so the time measured is how long the blocked reader needs to
    // notice it.
    const auto shut = std::chrono::steady_clock::now();
    platform::ShutdownSocket(pair[0]);
    reader.join();
    CloseSocket(pair[0]);
    CloseSocket(pair[1]);
    // 0 and -1 both pass, since a shut socket may show as end of stream or as an error depending
    // on the system.
    EXPECT(received <= 0);
    EXPECT(ended - shut < std::chrono::seconds(3)); // not the read's own time-out
    return {};
}

// StartQuitWake gives a socket that becomes readable when termination is requested. A second start
// fails while one is running, DrainQuitWake empties it, and after StopQuitWake a new one can
// start.
Result QuitWakes() {
    const std::intptr_t wake = platform::StartQuitWake();
    EXPECT(wake >= 0);
    EXPECT(platform::StartQuitWake() == -1); // one at a time
    EXPECT(!Readable(wake, 0));
    // Stopped before returning, so a later start does not find one still running.
    if (!RequestTermination()) {
        platform::StopQuitWake();
        return kNotRun + "no console to send Ctrl+C through (run it in one)";
    }
    // The results are kept and the wake stopped before any EXPECT, so a failure cannot leave it
    // running.
    const bool woken = Readable(wake, 5000);
    platform::DrainQuitWake();
    const bool drained = !Readable(wake, 0);
    platform::StopQuitWake();
    EXPECT(woken);
    EXPECT(drained);
    const std::intptr_t again = platform::StartQuitWake();
    EXPECT(again >= 0);
    platform::StopQuitWake();
    return {};
}

// NameStart gives the index just after the last separator: "/data/book.xlsx" gives 6, and "data/"
// gives 5, its whole length, an empty name. On Windows both slashes count, and a drive "C:" ends a
// prefix, as in "C:book.xlsx" giving 2.
Result NameStarts() {
    EXPECT(platform::NameStart("book.xlsx") == 0);
    EXPECT(platform::NameStart("/data/book.xlsx") == 6);
    EXPECT(platform::NameStart("data/") == 5);
#ifdef _WIN32
    EXPECT(platform::NameStart("C:\\data\\book.xlsx") == 8);
    EXPECT(platform::NameStart("C:/data\\book.xlsx") == 8);
    EXPECT(platform::NameStart("C:book.xlsx") == 2);
#else
    EXPECT(platform::NameStart("data\\book.xlsx") == 0); // a name like any other here
#endif
    return {};
}

struct Case {
    const char* name;
    Result (*run)();
};

// Cases run in this order and share work and linkOf. ReplacedLinkIsTheName turns "link" into a
// regular file, so it has to follow ClaimAtLinkRefused and LinkSeenAsLink.
const Case kCases[] = {
    {"a second claim of a name is refused", SecondClaimRefused},
    {"a claim at a link is refused, nothing is written through it", ClaimAtLinkRefused},
    {"a link is seen as a link", LinkSeenAsLink},
    {"replacing a link replaces the name, not the file it points at", ReplacedLinkIsTheName},
    {"a replaced file stays whole until the new one is", ReplacementKeepsOldUntilWhole},
    {"a failed replacement keeps the old file", FailedReplacementKeepsOld},
    {"a kill mid-write leaves the target as it was", KillLeavesTargetWhole},
    {"a termination request removes the unfinished file", RequestRemovesUnfinished},
    {"a full disk is reported as such", FullDiskReported},
    {"a termination request wakes the event loop's socket", QuitWakes},
    {"a shut socket ends the read blocked on it", ShutdownEndsBlockedRead},
    {"Chinese names are written, listed and resolved", ChineseNames},
    {"one file by two names, two files apart", IdentityOfFilesAndFolders},
    {"a path's last part starts after its separator", NameStarts},
    {"only a regular file opens to read; a file is no terminal", OnlyRegularFilesOpen},
};

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    self = argv[0];
    // Checked before the usage check, since the child is started with five arguments.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv);
    // Ctrl+C goes to every program of the console, this one too: it is
    // swallowed here once no handler a case installs has taken it.
    ::SetConsoleCtrlHandler(Swallow, TRUE);
#endif
    // Exactly one argument, the folder; anything else exits 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: system_tests FOLDER\n");
        return 2;
    }
    work = argv[1];
    int passed = 0, failed = 0, notRun = 0;
    for (const Case& c : kCases) {
        const Result result = c.run();
        if (result.empty()) {
            ++passed;
            std::printf("ok       %s\n", c.name);
        } else if (result.rfind(kNotRun, 0) == 0) {
            ++notRun;
            std::printf("not run  %s: %s\n", c.name, result.c_str() + kNotRun.size());
        } else {
            ++failed;
            std::printf("FAILED   %s: %s\n", c.name, result.c_str());
        }
        // Flushed after each line, so results so far stay visible if a later case hangs, and a
        // forked child inherits nothing buffered.
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed", passed, failed);
    if (notRun > 0)
        std::printf(", %d not run here", notRun);
    std::printf("\n");
    // Cases that did not run leave the exit code at 0.
    return failed == 0 ? 0 : 1;
}
