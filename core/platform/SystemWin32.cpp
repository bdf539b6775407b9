#include "System.h"

#include <winsock2.h>

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <winioctl.h>

namespace platform {

namespace {

// The wide-character form of a UTF-8 path; what a path with another
// separator or none would be is left to the system.
std::wstring Wide(const char* path, int bytes = -1) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path, bytes, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path, bytes, wide.data(), size);
    if (bytes < 0)
        wide.pop_back(); // the terminating null counted
    return wide;
}

std::wstring Wide(const std::string& path) {
    return path.empty() ? std::wstring() : Wide(path.data(), int(path.size()));
}

std::string Utf8(const wchar_t* text, int size = -1) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(size_t(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
    if (size < 0)
        out.pop_back();
    return out;
}

// The errno value that tells the same as a Windows error code.
int ErrnoOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOSYS;
    default:
        return EIO;
    }
}

bool Failed(int* error, DWORD code = ::GetLastError()) {
    if (error)
        *error = ErrnoOf(code);
    return false;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opened only to be looked at; a folder needs backup semantics to open.
HANDLE OpenToLook(const std::wstring& path, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         flags, nullptr);
}

// A symbolic link or a junction, not the other reparse points (a cloud
// placeholder, a deduplicated file), which are the files they hold.
bool IsLinkTag(DWORD tag) {
    return IsReparseTagNameSurrogate(tag);
}

Status StatusOfHandle(HANDLE handle, bool followLinks) {
    Status status;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        status.error = ErrnoOf(::GetLastError());
        return status;
    }
    status.device = info.dwVolumeSerialNumber;
    status.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            IsLinkTag(tag.ReparseTag)) {
            status.kind = Kind::Link;
            return status;
        }
    }
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        status.kind =
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
        break;
    case FILE_TYPE_CHAR:
        status.kind = Kind::CharDevice;
        break;
    case FILE_TYPE_PIPE:
        status.kind = Kind::Fifo;
        break;
    default:
        status.kind = Kind::Other;
        break;
    }
    return status;
}

Status StatusAt(const std::string& path, bool followLinks) {
    const std::wstring wide = Wide(path);
    const HANDLE handle = OpenToLook(wide, followLinks);
    if (handle != INVALID_HANDLE_VALUE) {
        const Status status = StatusOfHandle(handle, followLinks);
        ::CloseHandle(handle);
        return status;
    }
    const DWORD code = ::GetLastError();
    // Something that cannot be opened even to be looked at (a paging file,
    // a file locked whole) is still there.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    Status status;
    if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        status.kind =
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
        return status;
    }
    status.error = ErrnoOf(code);
    return status;
}

} // namespace

std::size_t NameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos)
        return separator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0; // "C:name"
}

Status StatusOf(const std::string& path) {
    return StatusAt(path, true);
}

Status LinkStatusOf(const std::string& path) {
    return StatusAt(path, false);
}

bool SameFile(const Status& a, const Status& b) {
    return a.kind != Kind::Missing && b.kind != Kind::Missing && (a.device | a.file) != 0 &&
           a.device == b.device && a.file == b.file;
}

File CreateNew(const std::string& path, int* error) {
    // Shared with writers that open the staged file by name, and with its
    // rename into place.
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Failed(error);
        return kNoFile;
    }
    return File(handle);
}

bool WriteAll(File file, const char* data, std::size_t size, int* error) {
    while (size > 0) {
        const DWORD chunk = DWORD(size < (1u << 30) ? size : (1u << 30));
        DWORD written = 0;
        if (!::WriteFile(HANDLE(file), data, chunk, &written, nullptr))
            return Failed(error);
        if (written == 0)
            return Failed(error, ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
    return true;
}

bool CloseFile(File file, int* error) {
    return ::CloseHandle(HANDLE(file)) || Failed(error);
}

bool SyncFile(const std::string& path, int* error) {
    // Flushing needs a handle that may write.
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Failed(error);
    const bool synced = ::FlushFileBuffers(handle);
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    return synced || Failed(error, code);
}

bool ReplaceWith(const std::string& fresh, const std::string& target, int* error) {
    // One rename on the volume: the old file holds the name until the new
    // one takes it, and the rename itself is on the disk when this returns.
    return ::MoveFileExW(Wide(fresh).c_str(), Wide(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           Failed(error);
}

bool AddName(const std::string& existing, const std::string& added, int* error) {
    return ::CreateHardLinkW(Wide(added).c_str(), Wide(existing).c_str(), nullptr) || Failed(error);
}

bool RemoveFile(const char* path) {
    // From a console control handler, which runs on a thread of its own: a
    // fixed buffer, as the noted names are never longer.
    wchar_t wide[4096];
    if (::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, int(std::size(wide))) <= 0)
        return false;
    return ::DeleteFileW(wide);
}

void KeepPermissions(const std::string&, unsigned) {
    // Windows keeps access in the folder's inherited rules, not in mode bits.
}

bool MakeFolder(const std::string& path, int* error) {
    const std::wstring wide = Wide(path);
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return true;
    const DWORD code = ::GetLastError();
    // A drive's root refuses to be made rather than saying it exists.
    const DWORD there = ::GetFileAttributesW(wide.c_str());
    if (there != INVALID_FILE_ATTRIBUTES)
        return Failed(error, ERROR_ALREADY_EXISTS);
    return Failed(error, code);
}

std::string CanonicalPath(const std::string& path) {
    const HANDLE handle = OpenToLook(Wide(path), true);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring name(MAX_PATH, L'\0');
    DWORD size = ::GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size >= name.size()) {
        name.resize(size);
        size = ::GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ::CloseHandle(handle);
    if (size == 0 || size >= name.size())
        return {};
    name.resize(size);
    // The program's paths are the usual ones, with forward slashes.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        name = L"\\\\" + name.substr(8);
    else if (name.rfind(L"\\\\?\\", 0) == 0)
        name = name.substr(4);
    for (wchar_t& c : name)
        if (c == L'\\')
            c = L'/';
    return Utf8(name.c_str(), int(name.size()));
}

bool FreeSpace(const std::string& folder, std::uint64_t* bytes, int* error) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(Wide(folder).c_str(), &available, nullptr, nullptr))
        return Failed(error);
    *bytes = available.QuadPart;
    return true;
}

bool FolderNames(const std::string& folder, std::vector<std::string>* names, int* error) {
    std::wstring pattern = Wide(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || Failed(error, code); // an empty root
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names->push_back(Utf8(name.c_str(), int(name.size())));
    } while (::FindNextFileW(search, &found));
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    return code == ERROR_NO_MORE_FILES || Failed(error, code);
}

int OpenRegularToRead(const std::string& path, Kind* kind, int* error) {
    const Status there = StatusOf(path);
    *kind = there.kind;
    if (there.kind == Kind::Missing) {
        if (there.error != ENOENT && there.error != ENOTDIR) {
            *kind = Kind::Regular; // something may be there; it cannot be read
            if (error)
                *error = there.error;
        }
        return -1;
    }
    if (there.kind != Kind::Regular)
        return -1;
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Failed(error);
        return -1;
    }
    // What was opened is checked again: something else may be there now.
    if (StatusOfHandle(handle, true).kind != Kind::Regular) {
        ::CloseHandle(handle);
        *kind = Kind::Other;
        return -1;
    }
    const int fd = ::_open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        if (error)
            *error = EMFILE;
    }
    return fd;
}

void CloseDescriptor(int descriptor) {
    ::_close(descriptor);
}

bool IsTerminal(std::FILE* stream) {
    const HANDLE handle = HANDLE(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

namespace {

// The console control handler runs on a thread of its own: it waits for
// every TerminationHeld to end, and from then on no new one begins.
struct Holds {
    Holds() {
        ::InitializeCriticalSection(&lock);
        ::InitializeConditionVariable(&released);
    }
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE released;
    int count = 0;
    bool ending = false;
};

Holds& TheHolds() {
    static Holds holds;
    return holds;
}

// Long enough for a few renames; a console being closed waits five seconds.
constexpr DWORD kHoldWaitMs = 4000;

// Waits for the current holds to end, and keeps new ones from starting.
void EndHolds() {
    Holds& holds = TheHolds();
    ::EnterCriticalSection(&holds.lock);
    const ULONGLONG until = ::GetTickCount64() + kHoldWaitMs;
    while (holds.count > 0) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= until ||
            !::SleepConditionVariableCS(&holds.released, &holds.lock, DWORD(until - now)))
            break;
    }
    holds.ending = true;
    ::LeaveCriticalSection(&holds.lock);
}

std::atomic<void (*)()> cleanupOnEnd{nullptr};

BOOL WINAPI CleanUpAndEnd(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        EndHolds();
        if (const auto cleanup = cleanupOnEnd.load())
            cleanup();
        return FALSE; // the next handler, at last the system's, ends the program
    default:
        return FALSE;
    }
}

} // namespace

TerminationHeld::TerminationHeld() {
    Holds& holds = TheHolds();
    ::EnterCriticalSection(&holds.lock);
    // Once the program is ending nothing new is made: this thread waits for
    // the end, which comes within the handler's bounded wait.
    while (holds.ending)
        ::SleepConditionVariableCS(&holds.released, &holds.lock, INFINITE);
    ++holds.count;
    ::LeaveCriticalSection(&holds.lock);
}

TerminationHeld::~TerminationHeld() {
    Holds& holds = TheHolds();
    ::EnterCriticalSection(&holds.lock);
    if (--holds.count == 0)
        ::WakeAllConditionVariable(&holds.released);
    ::LeaveCriticalSection(&holds.lock);
}

void OnTermination(void (*cleanup)()) {
    cleanupOnEnd.store(cleanup);
    static const bool installed = ::SetConsoleCtrlHandler(CleanUpAndEnd, TRUE);
    (void)installed;
}

namespace {

// A connected pair of loopback sockets: an event loop watches one, the
// console control handler writes to the other. Windows has no socketpair.
SOCKET wakeRead = INVALID_SOCKET;
SOCKET wakeWrite = INVALID_SOCKET;
std::atomic<bool> woken{false};
HANDLE stopped = nullptr;

// Long enough for the event loop to close the windows; the system ends a
// closed console's program five seconds after the request.
constexpr DWORD kCloseWaitMs = 4500;

BOOL WINAPI WakeOnRequest(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (woken.exchange(true))
        return FALSE; // the next one is not waited for
    const char byte = char(event);
    ::send(wakeWrite, &byte, 1, 0);
    // A closed console's program ends when this returns: the event loop gets
    // a bounded while to quit first.
    if (event == CTRL_CLOSE_EVENT && stopped)
        ::WaitForSingleObject(stopped, kCloseWaitMs);
    return TRUE;
}

bool LoopbackPair(SOCKET* read, SOCKET* write) {
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bool made = ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
                ::listen(listener, 1) == 0;
    *write = made ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
    made = made && *write != INVALID_SOCKET &&
           ::connect(*write, reinterpret_cast<sockaddr*>(&address), size) == 0;
    *read = made ? ::accept(listener, nullptr, nullptr) : INVALID_SOCKET;
    ::closesocket(listener);
    if (*read != INVALID_SOCKET) {
        u_long nonBlocking = 1;
        ::ioctlsocket(*read, FIONBIO, &nonBlocking);
        return true;
    }
    if (*write != INVALID_SOCKET)
        ::closesocket(*write);
    *write = INVALID_SOCKET;
    return false;
}

} // namespace

std::intptr_t StartQuitWake() {
    if (wakeRead != INVALID_SOCKET)
        return -1; // one at a time; the default stays
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return -1;
    if (!LoopbackPair(&wakeRead, &wakeWrite)) {
        ::WSACleanup();
        return -1;
    }
    woken = false;
    stopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(WakeOnRequest, TRUE);
    return std::intptr_t(wakeRead);
}

void DrainQuitWake() {
    char bytes[16];
    while (wakeRead != INVALID_SOCKET && ::recv(wakeRead, bytes, sizeof bytes, 0) > 0) {
    }
}

void StopQuitWake() {
    if (wakeRead == INVALID_SOCKET)
        return;
    ::SetConsoleCtrlHandler(WakeOnRequest, FALSE);
    if (stopped)
        ::SetEvent(stopped); // a handler waiting for the close lets it go on
    ::closesocket(wakeRead);
    ::closesocket(wakeWrite);
    wakeRead = wakeWrite = INVALID_SOCKET;
    ::WSACleanup();
}

SerialFlow SerialFlowOf(const std::string& device) {
    // COM10 and above open only by their device path.
    std::wstring name = Wide(device);
    if (name.rfind(L"\\\\", 0) != 0)
        name = L"\\\\.\\" + name;
    const HANDLE port = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return SerialFlow::None;
    DCB line{};
    line.DCBlength = sizeof line;
    const bool known = ::GetCommState(port, &line);
    ::CloseHandle(port);
    if (known && (line.fOutxCtsFlow || line.fRtsControl == RTS_CONTROL_HANDSHAKE))
        return SerialFlow::Hardware;
    if (known && (line.fOutX || line.fInX))
        return SerialFlow::Software;
    return SerialFlow::None;
}

void ShutdownSocket(std::intptr_t socket) {
    ::shutdown(SOCKET(socket), SD_BOTH);
    // A wait already blocked on the socket (a select, a read) does not see a
    // shutdown of this end on Windows: it is cancelled, and fails.
    ::CancelIoEx(HANDLE(socket), nullptr);
}

} // namespace platform
