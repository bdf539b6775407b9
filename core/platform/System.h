#pragma once

// What the program asks of the operating system, in one place and in plain
// C++: the rest of the program includes no system header and builds alike on
// Linux and on Windows. A path is the system's bytes: as they are on POSIX,
// UTF-8 on Windows (made UTF-16 for the wide-character calls). A failure is
// an errno value of <cerrno> on both, so that a caller tells a taken name
// (EEXIST) or a full disk (ENOSPC) the same way everywhere.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum class Kind { Missing, Regular, Folder, Link, Fifo, CharDevice, BlockDevice, Socket, Other };

struct Status {
    Kind kind = Kind::Missing;
    int error = 0;            // why it is missing: ENOENT, ENOTDIR, EACCES ...
    unsigned permissions = 0; // the POSIX mode bits 07777; 0 on Windows
    std::uint64_t device = 0; // with `file`, which file or folder this is
    std::uint64_t file = 0;
};

// Where the last part of a path begins: after its last separator ('/'; on
// Windows '\\' too, or a drive's colon), 0 when it has none.
std::size_t NameStart(const std::string& path);

// What is at `path`, through a link.
Status StatusOf(const std::string& path);
// The name itself: a link (a reparse point on Windows) is Kind::Link.
Status LinkStatusOf(const std::string& path);
// Whether two existing names are one file or folder.
bool SameFile(const Status& a, const Status& b);

// An open file of CreateNew.
using File = std::intptr_t;
constexpr File kNoFile = -1;

// A new file, made for writing only if nothing at all is at `path`: a second
// creator and a link (dangling or not) both get EEXIST; nothing is written
// through a link.
File CreateNew(const std::string& path, int* error);
bool WriteAll(File file, const char* data, std::size_t size, int* error);
bool CloseFile(File file, int* error);
// Opens the file by name and flushes it to the disk.
bool SyncFile(const std::string& path, int* error);
// Puts `fresh` at `target` in one step: an older file there stays whole until
// then, and the name never lacks a file.
bool ReplaceWith(const std::string& fresh, const std::string& target, int* error);
// A second name for an existing file (a hard link).
bool AddName(const std::string& existing, const std::string& added, int* error);
// Safe in a signal handler or a console control handler.
bool RemoveFile(const char* path);
// Gives `path` the permissions of a file it replaces (nothing on Windows).
void KeepPermissions(const std::string& path, unsigned permissions);
bool MakeFolder(const std::string& path, int* error);
// The absolute path with links resolved; empty when it cannot be had.
std::string CanonicalPath(const std::string& path);
// The bytes that an unprivileged writer may still put in the folder.
bool FreeSpace(const std::string& folder, std::uint64_t* bytes, int* error);
// The names in a folder, "." and ".." left out, in the system's order.
bool FolderNames(const std::string& folder, std::vector<std::string>* names, int* error);

// A C runtime descriptor of the regular file at `path`, for reading: opened
// without waiting (a FIFO put there meanwhile does not block it) and checked
// again once open. -1 with `kind` what is there (Regular with `error` when a
// regular file cannot be opened) otherwise.
int OpenRegularToRead(const std::string& path, Kind* kind, int* error);
void CloseDescriptor(int descriptor);

bool IsTerminal(std::FILE* stream);

// While one lives, the termination requests (SIGINT and SIGTERM; Ctrl+C,
// Ctrl+Break and closing the console on Windows) wait, so that a file made
// and noted under it is either not there yet or noted when one comes.
class TerminationHeld {
public:
    TerminationHeld();
    ~TerminationHeld();
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    unsigned long long before_[16]; // the thread's signal mask as it was
};

// On a termination request, runs `cleanup` (which may only call RemoveFile)
// and then ends the program as the request would have without it. A write
// past a file-size limit then fails, as on a full disk, instead of ending the
// program.
void OnTermination(void (*cleanup)());

// A socket that becomes readable when a termination request comes, for an
// event loop to quit on; the first request only wakes it, a second one ends
// the program as before. -1 while another is started or none can be made.
std::intptr_t StartQuitWake();
// Reads what woke the socket.
void DrainQuitWake();
// The requests handled as before the start, and the socket closed.
void StopQuitWake();

enum class SerialFlow { None, Hardware, Software };
// The flow control the system has set for a serial device.
SerialFlow SerialFlowOf(const std::string& device);

// Ends both directions of a connected socket: a read blocked on it fails.
void ShutdownSocket(std::intptr_t socket);

} // namespace platform
