// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The injected failure of the test hook; always None in the game.
TWriteFault gWriteFault = TWriteFault::None;
// The step hook of the tests; always nullptr in the game.
void (*gStepHook)(TSaveStep) = nullptr;

void Step(TSaveStep step) {
    if (gStepHook != nullptr) gStepHook(step);
}

// The errno text, as the messages the player sees end with it.
std::string ErrorText(int code) {
    return std::strerror(code);
}

// Closes fd for a path we only read; a failed close cannot lose data there.
void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

// Writes all of bytes to fd, retrying after signals and short writes.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC; // no progress: the disk takes nothing more
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// The folder holding path, for syncing the rename into it.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The last component of path.
std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the folder's entry change (the rename) durable, through the folder
// descriptor when the save has one. Returns 0 or errno.
int SyncFolder(const std::string& folder, int folderFd) {
    if (gWriteFault == TWriteFault::SyncFolder) return EIO;
    int fd = folderFd >= 0 ? folderFd : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) code = errno; // EINVAL: folders cannot be synced here
    if (fd != folderFd) ::close(fd);
    return code;
}

// --- Signals that end the game wait for the save ------------------------------

constexpr int kDeferredSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kDeferredCount = sizeof kDeferredSignals / sizeof kDeferredSignals[0];

// The termination signal that arrived during a save, 0 for none; whoever
// takes it out of here (with exchange) is the one who raises it again.
std::atomic<int> gDeferredSignal{0};
// True while a save runs.
std::atomic<bool> gSaving{false};
// The handlers the process had before the save.
struct sigaction gOldActions[kDeferredCount];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// Notes the signal. Another thread may run this late, after the save has
// ended; then the old handler is put back and the signal raised again here.
extern "C" void RememberSignal(int signal) {
    gDeferredSignal.store(signal);
    if (gSaving.load() || gDeferredSignal.exchange(0) != signal) return;
    for (size_t k = 0; k < kDeferredCount; ++k)
        if (kDeferredSignals[k] == signal) ::sigaction(signal, &gOldActions[k], nullptr);
    ::raise(signal);
}

// While alive, SIGTERM, SIGINT and SIGHUP only note that they came: the
// handler is process-wide, so a signal taken by another thread (the sound
// output's) waits as well, and this thread also blocks them so no system
// call of the save is interrupted. On the way out the old handlers come back
// and a signal that came is raised again, to take its normal effect then.
class TTerminationDeferred {
public:
    TTerminationDeferred() {
        gDeferredSignal.store(0);
        gSaving.store(true);
        sigemptyset(&set_);
        for (int s : kDeferredSignals) sigaddset(&set_, s);
        struct sigaction remember {};
        remember.sa_handler = RememberSignal;
        remember.sa_mask = set_;
        remember.sa_flags = SA_RESTART;
        for (size_t k = 0; k < kDeferredCount; ++k) {
            installed_[k] = ::sigaction(kDeferredSignals[k], nullptr, &gOldActions[k]) == 0 &&
                            gOldActions[k].sa_handler != SIG_IGN &&
                            ::sigaction(kDeferredSignals[k], &remember, nullptr) == 0;
        }
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &set_, &oldMask_) == 0;
    }
    ~TTerminationDeferred() {
        if (blocked_) {
            // A signal sent to the process while this thread blocked it may
            // still wait for another thread to be scheduled and take it: take
            // it here, so that it acts now.
            const timespec now{};
            for (int signal; (signal = ::sigtimedwait(&set_, nullptr, &now)) > 0;)
                gDeferredSignal.store(signal);
        }
        gSaving.store(false);
        for (size_t k = 0; k < kDeferredCount; ++k)
            if (installed_[k]) ::sigaction(kDeferredSignals[k], &gOldActions[k], nullptr);
        const int signal = gDeferredSignal.exchange(0);
        // A signal pending for this thread alone takes effect here, under
        // the old handler.
        if (blocked_) ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        if (signal != 0) ::raise(signal);
    }
    TTerminationDeferred(const TTerminationDeferred&) = delete;
    TTerminationDeferred& operator=(const TTerminationDeferred&) = delete;

private:
    sigset_t set_{};
    sigset_t oldMask_{};
    bool installed_[kDeferredCount] = {};
    bool blocked_ = false;
};

// --- Signals that wait for a save still to come ------------------------------

// The first termination signal that came while held, 0 for none.
std::atomic<int> gHeldSignal{0};
// Whether held, and the handlers from before (for the signals not ignored).
bool gHolding = false;
struct sigaction gHeldOldActions[kDeferredCount];
bool gHeldInstalled[kDeferredCount] = {};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

extern "C" void NoteHeldSignal(int signal) {
    int none = 0;
    gHeldSignal.compare_exchange_strong(none, signal);
}

// --- Taking turns -------------------------------------------------------------

// Nanoseconds of the monotonic clock, for bounding a wait.
int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Takes the folder's flock so two running games never share the temporary
// nor read the file while the other replaces it. Returns the folder
// descriptor (-1 when the folder cannot be opened: the save then fails at
// creating the temporary with the real reason), or -2 when another process
// held the lock for all of waitMilliseconds (0: tried once). Filesystems
// without flock on folders just go on unlocked.
int LockFolder(const std::string& folder, uint32_t waitMilliseconds) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int64_t deadline = MonotonicNanoseconds() + int64_t(waitMilliseconds) * 1'000'000;
    for (bool told = false;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return fd;
        if (MonotonicNanoseconds() >= deadline) {
            ::close(fd);
            return -2;
        }
        if (!told) Step(TSaveStep::Waiting);
        told = true;
        const struct timespec tenth{0, 10 * 1000 * 1000};
        nanosleep(&tenth, nullptr);
    }
}

// Removes the temporary of a save that was killed, and the "<name>.tmp-<pid>"
// ones that earlier versions left, unless their process still runs.
void RemoveLeftovers(const std::string& folder, const std::string& name, const std::string& temporary) {
    ::unlink(temporary.c_str());
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = name + ".tmp-";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = entryName.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(digits.c_str()));
        if (pid > 0 && pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM)) continue; // still running
        ::unlinkat(::dirfd(dir), entryName.c_str(), 0);
    }
    ::closedir(dir);
}

// Creates the temporary exclusively, with the old file's permission bits
// (and owner, where we may) when there is an old file.
int CreateTemporary(const std::string& temporary, const struct stat* old, int& code) {
    if (gWriteFault == TWriteFault::Create) {
        code = EACCES;
        return -1;
    }
    const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        code = errno;
        return -1;
    }
    if (old != nullptr) {
        // Best effort: a filesystem without owners or modes keeps its own.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
            if (::fchown(fd, old->st_uid, old->st_gid) != 0) {}
        ::fchmod(fd, old->st_mode & 07777);
    }
    return fd;
}

} // namespace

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
    // O_NONBLOCK so that a FIFO without a writer cannot hang the open; it
    // changes nothing for regular files, the only kind read below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        errorCode = errno;
        error = ErrorText(errorCode);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        errorCode = errno;
        error = ErrorText(errorCode);
        CloseQuietly(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        errorCode = EISDIR;
        error = ErrorText(errorCode);
        CloseQuietly(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        errorCode = EINVAL;
        error = "not a regular file";
        CloseQuietly(fd);
        return false;
    }
    std::vector<char> buffer(maxBytes < kFileChunkSize ? maxBytes : kFileChunkSize);
    size_t left = maxBytes;
    while (left > 0) {
        ssize_t n = ::read(fd, buffer.data(), left < buffer.size() ? left : buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            errorCode = errno;
            error = ErrorText(errorCode);
            CloseQuietly(fd);
            return false;
        }
        if (n == 0) break;
        left -= static_cast<size_t>(n);
        if (!consume(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
    }
    CloseQuietly(fd);
    return true;
}

bool ResolveLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (hops == 40) {
            error = ErrorText(ELOOP);
            return false;
        }
        std::vector<char> link(info.st_size > 0 ? size_t(info.st_size) + 1 : 4096);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            error = "cannot read the link " + target + ": " + ErrorText(errno);
            return false;
        }
        if (size_t(n) == link.size()) continue; // grew meanwhile: read it again
        const std::string next(link.data(), size_t(n));
        if (!next.empty() && next[0] == '/') target = next;
        else if (target.find('/') == std::string::npos) target = next;
        else target = FolderOf(target) + "/" + next;
    }
}

TReplaceOutcome ReplaceFileInTurn(const std::string& path,
                                  const std::function<bool(std::string& bytes, std::string& error)>& makeBytes,
                                  uint32_t waitMilliseconds, std::string& error) {
    error.clear();
    TTerminationDeferred deferred;
    constexpr TReplaceOutcome kFailed = TReplaceOutcome::Failed;

    std::string target;
    if (!ResolveLinks(path, target, error)) {
        error = "cannot follow the link: " + error;
        return kFailed;
    }
    const std::string folder = FolderOf(target);
    const std::string temporary = target + ".tmp";

    const int folderFd = LockFolder(folder, waitMilliseconds);
    if (folderFd == -2) {
        error = "another process kept the folder locked";
        return TReplaceOutcome::Busy;
    }
    struct TCloseFolder {
        int fd;
        ~TCloseFolder() { CloseQuietly(fd); } // also ends the flock
    } closeFolder{folderFd};
    Step(TSaveStep::Locked);

    // Made under the lock: nobody else replaces the file from here on.
    std::string bytes;
    if (!makeBytes(bytes, error)) return kFailed;

    RemoveLeftovers(folder, NameOf(target), temporary);
    Step(TSaveStep::Cleaned);

    struct stat old {};
    const bool hasOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    int code = 0;
    int fd = CreateTemporary(temporary, hasOld ? &old : nullptr, code);
    if (fd < 0) {
        error = "cannot create the temporary file: " + ErrorText(code);
        return kFailed;
    }
    Step(TSaveStep::Created);

    // From here on every failure removes the temporary, so only the target remains.
    auto fail = [&](const char* what, int failCode) {
        ::unlink(temporary.c_str());
        error = std::string(what) + ": " + ErrorText(failCode);
        return kFailed;
    };

    const size_t half = bytes.size() / 2;
    code = WriteAll(fd, bytes.data(), half);
    if (code == 0) Step(TSaveStep::HalfWritten);
    if (gWriteFault == TWriteFault::Write) {
        // A disk that fills up halfway through the temporary.
        ::close(fd);
        return fail("cannot write the temporary file", ENOSPC);
    }
    if (code == 0) code = WriteAll(fd, bytes.data() + half, bytes.size() - half);
    if (code != 0) {
        ::close(fd);
        return fail("cannot write the temporary file", code);
    }
    Step(TSaveStep::Written);

    if (gWriteFault == TWriteFault::Sync) {
        ::close(fd);
        return fail("cannot sync the temporary file", EIO);
    }
    if (::fsync(fd) != 0) {
        code = errno;
        ::close(fd);
        return fail("cannot sync the temporary file", code);
    }
    Step(TSaveStep::Synced);

    // A failed close can mean lost data on some filesystems: not trusted.
    // The descriptor is gone either way, so close is never retried.
    if (::close(fd) != 0) return fail("cannot close the temporary file", errno);
    if (gWriteFault == TWriteFault::Close) return fail("cannot close the temporary file", EIO);
    Step(TSaveStep::Closed);

    if (gWriteFault == TWriteFault::Rename) return fail("cannot replace the file", EIO);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("cannot replace the file", errno);
    Step(TSaveStep::Renamed);

    // The new file is in place and whole; only its durability is in doubt.
    code = SyncFolder(folder, folderFd);
    if (code != 0) {
        error = "saved, but cannot sync the folder: " + ErrorText(code);
        return TReplaceOutcome::Unsynced;
    }
    Step(TSaveStep::FolderSynced);
    return TReplaceOutcome::Replaced;
}

void HoldTerminationSignals() {
    if (gHolding) return;
    gHolding = true;
    gHeldSignal.store(0);
    struct sigaction note {};
    note.sa_handler = NoteHeldSignal;
    sigemptyset(&note.sa_mask);
    for (int s : kDeferredSignals) sigaddset(&note.sa_mask, s);
    note.sa_flags = SA_RESTART; // the game's own calls go on undisturbed
    for (size_t k = 0; k < kDeferredCount; ++k) {
        gHeldInstalled[k] = ::sigaction(kDeferredSignals[k], nullptr, &gHeldOldActions[k]) == 0 &&
                            gHeldOldActions[k].sa_handler != SIG_IGN &&
                            ::sigaction(kDeferredSignals[k], &note, nullptr) == 0;
    }
}

int HeldTerminationSignal() {
    return gHeldSignal.load();
}

void ReleaseTerminationSignals() {
    if (!gHolding) return;
    for (size_t k = 0; k < kDeferredCount; ++k)
        if (gHeldInstalled[k]) ::sigaction(kDeferredSignals[k], &gHeldOldActions[k], nullptr);
    gHolding = false;
    const int signal = gHeldSignal.exchange(0);
    if (signal != 0) ::raise(signal);
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    // Non-blocking so that a named pipe cannot stall the game at open; it is
    // refused right after as not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = true;
    if (fstat(fd, &st) != 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        ok = false;
    } else if (S_ISDIR(st.st_mode)) {
        error = "is a folder";
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (uint64_t(st.st_size) > maxBytes) {
        error = "file too large";
        ok = false;
    }
    if (ok) {
        try {
            out.reserve(size_t(st.st_size));
            uint8_t chunk[64 * 1024];
            for (;;) {
                // Ask for one byte more than allowed so a file that grew is noticed.
                const size_t room = maxBytes - out.size();
                const size_t want = room >= sizeof chunk ? sizeof chunk : room + 1;
                const ssize_t got = read(fd, chunk, want);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    error = std::string("cannot read: ") + std::strerror(errno);
                    ok = false;
                    break;
                }
                if (got == 0) break;
                out.insert(out.end(), chunk, chunk + got);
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
    }
    close(fd);
    if (!ok) out.clear();
    return ok;
}
