// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The file services on Windows. The save keeps the promises of Files.h in
// Windows' terms:
//   - the temporary "<target>.tmp" is written through the cache and flushed
//     (FlushFileBuffers), then moved over the target with MoveFileExW
//     (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: it returns once
//     the move is on the disk, which is the folder sync of POSIX);
//   - a virus scanner or an indexer that opens the new file for a moment
//     makes the move fail with a sharing violation or "access denied": it is
//     tried again for a while before the save gives up;
//   - two copies of the game take turns through "<target>.lock", opened
//     with no sharing at all and deleted when closed, so a killed save
//     leaves no lock behind (a lock per file, where POSIX locks the folder:
//     the turns that matter are those on the same file);
//   - links (reparse points of symbolic links) are followed, and the
//     target's access rules (its DACL) and attributes are given to the new
//     file, since a moved file would otherwise keep the temporary's;
//   - Ctrl-C, Ctrl-Break, closing the console window, logging off and
//     shutting down wait until the target is whole, and while the game
//     holds them for a save still to come, until it gives them back
//     (SetConsoleCtrlHandler; the POSIX side's SIGINT, SIGTERM and SIGHUP).
// Every file is opened in binary mode: the bytes written are the bytes read.
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>

#include "platform/win32/Links.h"
#include "platform/win32/Text.h"

namespace {

// The injected failure of the test hook; always None in the game.
TWriteFault gWriteFault = TWriteFault::None;
// The step hook of the tests; always nullptr in the game.
void (*gStepHook)(TSaveStep) = nullptr;

void Step(TSaveStep step) {
    if (gStepHook != nullptr) gStepHook(step);
}

// How long a save waits for a scanner that holds the new file before it
// gives up.
constexpr ULONGLONG kMoveRetryMs = 2000;
constexpr DWORD kRetryStepMs = 10;

// Closes a handle when it goes.
struct THandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    THandle() = default;
    explicit THandle(HANDLE handle) : h(handle) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Close(); }
    bool Valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    // True when CloseHandle succeeded (or there was nothing to close).
    bool Close() {
        const bool ok = !Valid() || CloseHandle(h) != 0;
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// The folder holding path, and its last component ('/' and '\' both part
// them, as Windows takes either).
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Opens an existing file for reading, sharing it with everyone (a save that
// replaces it meanwhile is not held up). Folders open too, so that they can
// be told apart.
HANDLE OpenForReading(const std::string& path) {
    return CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// What an opened handle is: 0 for a regular file, EISDIR for a folder,
// EINVAL for anything else (a pipe, a console, a device such as NUL).
int KindOf(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return EINVAL;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return EINVAL;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    return 0;
}

// --- Endings that wait for the save -------------------------------------------
//
// Ctrl-C, Ctrl-Break, the console's close box, log-off and shut-down come to
// a console handler, on a thread of their own. Two things hold them:
//   - a save running (TEndingsHeld): the handler waits until no save runs,
//     then lets the event take its normal effect (the next handler, in the
//     end the default one, which ends the process);
//   - HoldTerminationSignals, while a save waits for its turn: the first
//     event is noted for the game to see (HeldTerminationSignal), and the
//     game ends itself. Ctrl-C and Ctrl-Break are taken as handled
//     meanwhile; for the others Windows ends the process as soon as the
//     handler returns, so it returns only when the game gives the endings
//     back (ReleaseTerminationSignals), well within the seconds Windows
//     allows.
// The handler is put in when first needed and stays, costing nothing while
// neither holds.

std::mutex gEndingsLock;
bool gHandlerIn = false;
int gSavesRunning = 0;
HANDLE gNoSaveRunning = nullptr; // manual-reset event, set while no save runs
std::atomic<bool> gHolding{false};
std::atomic<int> gHeldSignal{0};
HANDLE gReleased = nullptr; // manual-reset event, set while not holding

// The C signal standing for a console event, as HeldTerminationSignal says it.
int SignalOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM; // the console closed, log-off, shut-down
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (gHolding.load()) {
        int none = 0;
        gHeldSignal.compare_exchange_strong(none, SignalOf(event));
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
        WaitForSingleObject(gReleased, INFINITE);
    }
    WaitForSingleObject(gNoSaveRunning, INFINITE);
    return FALSE;
}

// Puts the handler in, with its events; false when Windows cannot.
bool HandlerIn() {
    if (gHandlerIn) return true;
    gNoSaveRunning = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    gReleased = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    gHandlerIn = gNoSaveRunning != nullptr && gReleased != nullptr && SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    return gHandlerIn;
}

// While alive, the endings wait for the save.
class TEndingsHeld {
public:
    TEndingsHeld() {
        std::lock_guard<std::mutex> lock(gEndingsLock);
        if (HandlerIn() && gSavesRunning++ == 0) ResetEvent(gNoSaveRunning);
    }
    ~TEndingsHeld() {
        std::lock_guard<std::mutex> lock(gEndingsLock);
        if (gHandlerIn && --gSavesRunning == 0) SetEvent(gNoSaveRunning);
    }
    TEndingsHeld(const TEndingsHeld&) = delete;
    TEndingsHeld& operator=(const TEndingsHeld&) = delete;
};

// --- Taking turns -------------------------------------------------------------

// Takes "<target>.lock": created with no sharing, so a second copy's open
// fails with a sharing violation until the first closes it, and deleted on
// that close (also when the process is killed). Returns the handle
// (invalid when the lock cannot be made here at all: the save then fails at
// creating the temporary with the real reason), or sets busy when another
// save holds it for all of waitMilliseconds (0: tried once).
HANDLE TakeLock(const std::string& target, uint32_t waitMilliseconds, bool& busy) {
    const std::wstring lock = WidePath(target + ".lock");
    const ULONGLONG start = GetTickCount64();
    for (bool told = false;;) {
        const HANDLE h = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            // Either a lock that is being deleted (its save just ended), or
            // a folder that takes no new files: only there is none at all.
            if (GetFileAttributesW(lock.c_str()) == INVALID_FILE_ATTRIBUTES) {
                const DWORD why = GetLastError();
                if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return INVALID_HANDLE_VALUE;
            }
        } else if (error != ERROR_SHARING_VIOLATION) {
            return INVALID_HANDLE_VALUE;
        }
        if (GetTickCount64() - start >= waitMilliseconds) {
            busy = true;
            return INVALID_HANDLE_VALUE;
        }
        if (!told) Step(TSaveStep::Waiting);
        told = true;
        Sleep(kRetryStepMs);
    }
}

// --- The new file's access rules ------------------------------------------------

// Gives the temporary the target's DACL, protected from inheritance when the
// target's was, so the moved file has the access rules the old one had (a
// moved file keeps its own). Best effort, like fchmod on POSIX: the owner
// stays the player who saves.
void KeepAccessRules(const std::string& target, HANDLE temporary) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(WidePath(target).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (dacl != nullptr && GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetSecurityInfo(temporary, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
}

// The attributes of the target a new file should have too.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes all of bytes to file. Returns 0 or the Windows error.
DWORD WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_DISK_FULL; // no progress: the disk takes nothing more
        data += written;
        size -= written;
    }
    return 0;
}

// Moves the temporary over the target, trying again while something else
// (a virus scanner, an indexer, a backup program) holds either file open for
// a moment. Returns 0 or the last Windows error.
DWORD MoveOver(const std::wstring& temporary, const std::wstring& target) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_ACCESS_DENIED;
        if (!held || GetTickCount64() - start >= kMoveRetryMs) return error;
        // A read-only target is refused for good, not held.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return error;
        Sleep(kRetryStepMs);
    }
}

// The reparse data of the link at path; false when it is no link we follow.
bool ReadSymbolicLink(const std::string& path, std::string& target, bool& relative, std::string& error) {
    THandle link(CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link.Valid()) {
        error = "cannot read the link " + path + ": " + WindowsErrorText(GetLastError());
        return false;
    }
    std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!DeviceIoControl(link.h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), DWORD(data.size()), &size,
                         nullptr)) {
        if (GetLastError() == ERROR_NOT_A_REPARSE_POINT) return false; // replaced meanwhile: a file now
        error = "cannot read the link " + path + ": " + WindowsErrorText(GetLastError());
        return false;
    }
    return ParseSymbolicLink(data.data(), size, target, relative);
}

} // namespace

// --- Links ----------------------------------------------------------------------

namespace {

// The layout of a symbolic link's REPARSE_DATA_BUFFER (ntifs.h).
struct TSymlinkReparse {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteOffset, substituteLength, printOffset, printLength;
    ULONG flags;
    // the path buffer follows
};
constexpr ULONG kSymlinkRelative = 1; // SYMLINK_FLAG_RELATIVE

} // namespace

bool ParseSymbolicLink(const void* data, size_t size, std::string& target, bool& relative) {
    if (size < sizeof(TSymlinkReparse)) return false;
    TSymlinkReparse head;
    std::memcpy(&head, data, sizeof head);
    if (head.tag != IO_REPARSE_TAG_SYMLINK) return false;
    const char* paths = static_cast<const char*>(data) + sizeof head;
    const size_t room = size - sizeof head;
    // The substitute name is what Windows follows; the print name is for
    // people and may be missing.
    USHORT offset = head.substituteOffset, length = head.substituteLength;
    if (length == 0) {
        offset = head.printOffset;
        length = head.printLength;
    }
    if (length == 0 || length % 2 != 0 || size_t(offset) + length > room) return false;
    std::wstring name(length / 2, L'\0');
    std::memcpy(name.data(), paths + offset, length);
    relative = (head.flags & kSymlinkRelative) != 0;
    target = Utf8(relative ? name : WithoutExtendedPrefix(name));
    return true;
}

std::string LinkDestination(const std::string& link, const std::string& target, bool relative) {
    if (!relative) return target;
    const size_t separator = LastSeparator(link);
    if (!target.empty() && (target[0] == '\\' || target[0] == '/')) {
        // From the root of the link's drive ("C:" or "\\server\share").
        if (link.size() >= 2 && link[1] == ':') return link.substr(0, 2) + target;
        return target;
    }
    if (separator == std::string::npos) return target;
    return link.substr(0, separator + 1) + target;
}

bool ResolveLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    // Windows itself gives up after 63 reparse points; 40 as on POSIX.
    for (int hops = 0;; ++hops) {
        const DWORD attributes = GetFileAttributesW(WidePath(target).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        if (hops == 40) {
            error = ErrnoText(ELOOP);
            return false;
        }
        std::string next, reason;
        bool relative = false;
        if (!ReadSymbolicLink(target, next, relative, reason)) {
            // Another kind of reparse point (a file kept in the cloud, a
            // deduplicated one): the file itself, not a link.
            if (reason.empty()) return true;
            error = reason;
            return false;
        }
        target = LinkDestination(target, next, relative);
    }
}

// --- Reading ----------------------------------------------------------------------

void SetWriteFaultForTesting(TWriteFault fault) {
    gWriteFault = fault;
}

void SetSaveStepHookForTesting(void (*hook)(TSaveStep step)) {
    gStepHook = hook;
}

bool ReadFileInChunks(const std::string& path,
                      const std::function<bool(std::string_view chunk)>& consume,
                      std::string& error, int& errorCode, size_t maxBytes) {
    error.clear();
    errorCode = 0;
    THandle file(OpenForReading(path));
    if (!file.Valid()) {
        const DWORD windowsError = GetLastError();
        errorCode = ErrnoOf(windowsError);
        if (errorCode == 0) errorCode = EIO;
        error = WindowsErrorText(windowsError);
        return false;
    }
    if (const int kind = KindOf(file.h)) {
        errorCode = kind;
        error = kind == EISDIR ? ErrnoText(EISDIR) : "not a regular file";
        return false;
    }
    std::vector<char> buffer(maxBytes < kFileChunkSize ? maxBytes : kFileChunkSize);
    size_t left = maxBytes;
    while (left > 0) {
        DWORD got = 0;
        const DWORD want = DWORD(left < buffer.size() ? left : buffer.size());
        if (!ReadFile(file.h, buffer.data(), want, &got, nullptr)) {
            const DWORD windowsError = GetLastError();
            errorCode = ErrnoOf(windowsError);
            if (errorCode == 0) errorCode = EIO;
            error = WindowsErrorText(windowsError);
            return false;
        }
        if (got == 0) break;
        left -= got;
        if (!consume(std::string_view(buffer.data(), got))) break;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    THandle file(OpenForReading(path));
    if (!file.Valid()) {
        error = "cannot open: " + WindowsErrorText(GetLastError());
        return false;
    }
    if (const int kind = KindOf(file.h)) {
        error = kind == EISDIR ? "is a folder" : "not a regular file";
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.h, &size)) {
        error = "cannot read: " + WindowsErrorText(GetLastError());
        return false;
    }
    if (uint64_t(size.QuadPart) > maxBytes) {
        error = "file too large";
        return false;
    }
    bool ok = true;
    try {
        out.reserve(size_t(size.QuadPart));
        std::vector<uint8_t> chunk(64 * 1024);
        for (;;) {
            // Ask for one byte more than allowed so a file that grew is noticed.
            const size_t room = maxBytes - out.size();
            const DWORD want = DWORD(room >= chunk.size() ? chunk.size() : room + 1);
            DWORD got = 0;
            if (!ReadFile(file.h, chunk.data(), want, &got, nullptr)) {
                error = "cannot read: " + WindowsErrorText(GetLastError());
                ok = false;
                break;
            }
            if (got == 0) break;
            out.insert(out.end(), chunk.data(), chunk.data() + got);
            if (out.size() > maxBytes) {
                error = "file too large";
                ok = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file";
        ok = false;
    }
    if (!ok) out.clear();
    return ok;
}

// --- The save ---------------------------------------------------------------------

TReplaceOutcome ReplaceFileInTurn(const std::string& path,
                                  const std::function<bool(std::string& bytes, std::string& error)>& makeBytes,
                                  uint32_t waitMilliseconds, std::string& error) {
    error.clear();
    TEndingsHeld held;
    constexpr TReplaceOutcome kFailed = TReplaceOutcome::Failed;

    std::string target;
    if (!ResolveLinks(path, target, error)) {
        error = "cannot follow the link: " + error;
        return kFailed;
    }
    const std::wstring wideTarget = WidePath(target);
    const std::wstring temporary = WidePath(target + ".tmp");

    bool busy = false;
    THandle lock(TakeLock(target, waitMilliseconds, busy));
    if (busy) {
        error = "another process kept the file locked";
        return TReplaceOutcome::Busy;
    }
    Step(TSaveStep::Locked);

    // Made under the lock: nobody else replaces the file from here on.
    std::string bytes;
    if (!makeBytes(bytes, error)) return kFailed;

    // The temporary of a save that was killed. A read-only one (copied by
    // hand, say) is made writable first.
    if (!DeleteFileW(temporary.c_str()) && GetLastError() == ERROR_ACCESS_DENIED) {
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
    }
    Step(TSaveStep::Cleaned);

    const DWORD oldAttributes = GetFileAttributesW(wideTarget.c_str());
    const bool hasOld = oldAttributes != INVALID_FILE_ATTRIBUTES && !(oldAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (gWriteFault == TWriteFault::Create) {
        error = "cannot create the temporary file: " + ErrnoText(EACCES);
        return kFailed;
    }
    THandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, nullptr, CREATE_NEW,
                             (hasOld ? (oldAttributes & kKeptAttributes) : 0) | FILE_ATTRIBUTE_NORMAL |
                                 FILE_FLAG_WRITE_THROUGH,
                             nullptr));
    if (!file.Valid()) {
        error = "cannot create the temporary file: " + WindowsErrorText(GetLastError());
        return kFailed;
    }
    if (hasOld) KeepAccessRules(target, file.h);
    Step(TSaveStep::Created);

    // From here on every failure removes the temporary, so only the target remains.
    auto fail = [&](const char* what, const std::string& reason) {
        file.Close();
        DeleteFileW(temporary.c_str());
        error = std::string(what) + ": " + reason;
        return kFailed;
    };

    const size_t half = bytes.size() / 2;
    DWORD code = WriteAll(file.h, bytes.data(), half);
    if (code == 0) Step(TSaveStep::HalfWritten);
    // A disk that fills up halfway through the temporary.
    if (gWriteFault == TWriteFault::Write) return fail("cannot write the temporary file", ErrnoText(ENOSPC));
    if (code == 0) code = WriteAll(file.h, bytes.data() + half, bytes.size() - half);
    if (code != 0) return fail("cannot write the temporary file", WindowsErrorText(code));
    Step(TSaveStep::Written);

    if (gWriteFault == TWriteFault::Sync) return fail("cannot sync the temporary file", ErrnoText(EIO));
    if (!FlushFileBuffers(file.h)) return fail("cannot sync the temporary file", WindowsErrorText(GetLastError()));
    Step(TSaveStep::Synced);

    if (!file.Close()) return fail("cannot close the temporary file", WindowsErrorText(GetLastError()));
    if (gWriteFault == TWriteFault::Close) return fail("cannot close the temporary file", ErrnoText(EIO));
    Step(TSaveStep::Closed);

    if (gWriteFault == TWriteFault::Rename) return fail("cannot replace the file", ErrnoText(EIO));
    code = MoveOver(temporary, wideTarget);
    if (code != 0) return fail("cannot replace the file", WindowsErrorText(code));
    Step(TSaveStep::Renamed);

    // MOVEFILE_WRITE_THROUGH has made the move durable already: there is no
    // separate folder sync on Windows. The test hook's failure still reports
    // the new file in place but its durability in doubt.
    if (gWriteFault == TWriteFault::SyncFolder) {
        error = "saved, but cannot sync the folder: " + ErrnoText(EIO);
        return TReplaceOutcome::Unsynced;
    }
    Step(TSaveStep::FolderSynced);
    return TReplaceOutcome::Replaced;
}

void HoldTerminationSignals() {
    std::lock_guard<std::mutex> lock(gEndingsLock);
    if (gHolding.load() || !HandlerIn()) return;
    gHeldSignal.store(0);
    ResetEvent(gReleased);
    gHolding.store(true);
}

int HeldTerminationSignal() {
    return gHeldSignal.load();
}

void ReleaseTerminationSignals() {
    int signal = 0;
    {
        std::lock_guard<std::mutex> lock(gEndingsLock);
        if (!gHolding.load()) return;
        gHolding.store(false);
        signal = gHeldSignal.exchange(0);
        SetEvent(gReleased); // a closing console's handler goes on to the default: the end
    }
    // What Windows' own handler does with the event that came meanwhile.
    if (signal != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}
