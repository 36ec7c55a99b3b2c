// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The file services the game needs of its operating system (no SDL here):
// reading a file whole or piece by piece in bounded memory, and replacing a
// file so that a crash, a signal or a full disk never leaves a half-written
// one behind. One implementation per system (posix/, win32/, ...), chosen by
// the build; error texts are the same everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Size of the one buffer ReadFileInChunks reads through; no read ever holds
// more of a file in memory than this.
constexpr size_t kFileChunkSize = 64 * 1024;

// Reads the regular file at path from its start, handing each chunk (at most
// kFileChunkSize bytes, never empty) to consume, until consume returns false,
// maxBytes have been handed over or the file ends; so a caller that has what
// it needs stops early and a huge file costs no memory and no time. Returns
// true when the file was opened and read without error (whether it stopped
// early or not). On failure returns false, error = the reason (strerror
// text, or "not a regular file" for a FIFO, device or socket, which are
// refused rather than waited on) and errorCode = the errno value (ENOENT for
// a missing file, EISDIR for a folder, EINVAL for other non-regular files);
// errorCode is 0 on success. consume may already have seen some chunks when
// a later read fails.
bool ReadFileInChunks(const std::string& path,
                      const std::function<bool(std::string_view chunk)>& consume,
                      std::string& error, int& errorCode, size_t maxBytes = SIZE_MAX);

// Reads a whole file into out, refusing it with "file too large" when it
// holds more than maxBytes (checked before reading, and again while reading
// in case the file grows). Errors: "cannot open: <reason>", "cannot read:
// <reason>", "is a folder", "not a regular file" (a named pipe is refused,
// never waited on), "file too large", "not enough memory to read the file".
// On failure out is empty. Shared by the image and music loaders.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& error);

// Replaces the file at path with exactly bytes, crash-safely.
//
// A symbolic link at path is followed to its final target (which need not
// exist yet); the target is what gets replaced, the links stay as they are.
// The bytes go to the one temporary "<target>.tmp" beside it (a leftover of a
// killed save is removed first, as are "<target>.tmp-<pid>" files that
// earlier versions of the game left for processes no longer running), are
// fsynced, the temporary is closed and renamed over the target, and the
// folder is fsynced. The new file keeps the old one's permission bits (and
// owner, where allowed); a new file gets 0644 less the umask. Saves of the
// same folder by several processes take turns (flock on the folder), so
// they never share the temporary; this one waits up to five seconds for its
// turn, then fails ("another save of this file is still going on").
//
// SIGTERM, SIGINT and SIGHUP arriving during the save (to any thread) wait
// until the target is whole, old or new, and the temporary is gone; then
// they take their normal effect (the old handler runs, or the default ends
// the process) before this returns.
//
// A failure before the rename leaves the target exactly as it was (or still
// absent), removes the temporary and returns false with error = a short
// reason ("cannot write the temporary file: No space left on device"). The
// target is never truncated or empty on the way. If only the final folder
// sync fails, the target already holds the new bytes whole; it still returns
// false ("saved, but cannot sync the folder: ...") since the change may not
// survive a power cut. Filesystems that cannot sync folders at all (EINVAL)
// count as success.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// What ReplaceFileInTurn did.
enum class TReplaceOutcome {
    Replaced, // the file holds the new bytes (as WriteFileAtomically returning true)
    Unsynced, // it holds them too, but the folder could not be synced (error says so)
    Busy,     // another process held the folder's lock all the while: nothing was done
    Failed,   // error says why; the file is as it was
};

// WriteFileAtomically for a file other processes may change too: the bytes
// are made by makeBytes while the folder's lock is held, so that it can read
// the file as it is at that moment and build on it, with no other save of
// the folder in between. makeBytes returning false leaves everything as it
// is and gives Failed with the error it set. The lock is waited for at most
// waitMilliseconds: 0 tries it once, so a caller that must not stall (the
// frame loop) gets Busy at once when another process holds it and tries
// again later. Everything else (links, permission bits, the temporary,
// kill-safety, termination signals held off) is as for WriteFileAtomically.
TReplaceOutcome ReplaceFileInTurn(const std::string& path,
                                  const std::function<bool(std::string& bytes, std::string& error)>& makeBytes,
                                  uint32_t waitMilliseconds, std::string& error);

// --- Ending the game with a save still to do ----------------------------------

// While held, SIGTERM, SIGINT and SIGHUP (the signals that end the game from
// outside) only note that they came, so that a save still waiting for its
// turn can be done before the game ends: the caller asks
// HeldTerminationSignal() at least once a frame and then ends the game
// itself. Signals the process ignores stay ignored. Holding again while held
// changes nothing.
void HoldTerminationSignals();

// The signal that came while held (the first one), 0 for none.
int HeldTerminationSignal();

// Gives the signals back their handlers from before HoldTerminationSignals;
// a signal that came meanwhile is raised again now and takes its normal
// effect (the game ends as it would have then). Nothing when not held.
void ReleaseTerminationSignals();

// Follows the symbolic links at path (up to 40, as the kernel does) to the
// name they finally lead to, which need not exist; path itself when it is no
// link. False with error = "too many levels of symbolic links" or the
// readlink failure.
bool ResolveLinks(const std::string& path, std::string& target, std::string& error);

// --- Folders -------------------------------------------------------------------

// The folder for this user's own files of the game (the best scores of a
// system-wide install), "" when the system names none. Not created here.
std::string PerUserDataFolder();

// True when a new file can be made in folder (the program's folder of a
// portable copy or a build; false for a system-wide install).
bool FolderTakesNewFiles(const std::string& folder);

// True when something is at path, or when it cannot even be looked at (a
// folder on the way without search permission, an I/O error): a caller that
// would otherwise overwrite it unseen then reads it and learns the reason.
bool PathMayExist(const std::string& path);

// Creates folder and the folders above it that are missing, each private to
// the user (mode 0700 on POSIX); true when folder is a folder afterwards,
// else false with error = "cannot create the folder <dir>: <reason>" (or
// "<dir> is not a folder").
bool MakeFolders(const std::string& folder, std::string& error);

// Test hook: the step of WriteFileAtomically that is made to fail, so tests
// can prove each failure path leaves the old file alone. None in the game.
enum class TWriteFault {
    None,
    Create,     // opening the temporary fails (EACCES)
    Write,      // half the bytes are written, then ENOSPC
    Sync,       // fsync of the temporary fails (EIO)
    Close,      // close of the temporary fails (EIO), after really closing it
    Rename,     // the rename fails (EIO), path untouched
    SyncFolder, // fsync of the folder fails (EIO), after the rename
};
// Sets the injected fault; it stays until set back to TWriteFault::None.
void SetWriteFaultForTesting(TWriteFault fault);

// Test hook: the steps of WriteFileAtomically, each reported just after it
// is done, so a test can kill or signal the process at every one of them.
enum class TSaveStep {
    Waiting,      // the folder lock is held by another process; the save waits for it
    Locked,       // the folder lock is held (or cannot be had here)
    Cleaned,      // leftover temporaries are gone
    Created,      // the temporary exists, empty
    HalfWritten,  // half the bytes are in the temporary
    Written,      // all of them
    Synced,       // the temporary is fsynced
    Closed,       // and closed
    Renamed,      // the target holds the new bytes
    FolderSynced, // the rename is durable
};
// Called after each step; nullptr (the game's setting) calls nothing.
void SetSaveStepHookForTesting(void (*hook)(TSaveStep step));
