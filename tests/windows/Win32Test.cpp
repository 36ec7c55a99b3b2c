// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// zep-win32-tests: checks of the Windows side of the operating-system
// services (src/platform/win32/), run under Wine by tests/windows/services.sh
// (no GoogleTest for MinGW: a plain program that prints each failure and
// exits 1 when there was one).
//
//   zep-win32-tests check EXPECTED_FOLDER LOCKED_FOLDER EXPECT_GPU
//
// runs every check in the current folder, which it fills with scratch files.
// EXPECTED_FOLDER is the Windows path of the folder holding this program
// (named with non-ASCII letters by the script), LOCKED_FOLDER one that takes
// no new files, EXPECT_GPU 1 when the machine has a GPU. The other commands
// are the second processes of the checks (a save killed at a step, a save
// that holds the lock, a save that gets Ctrl-C).
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <winioctl.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/win32/Links.h"
#include "platform/win32/Text.h"

namespace {

int gFailures = 0;
int gChecks = 0;

void Check(bool ok, const std::string& what) {
    ++gChecks;
    if (ok) return;
    ++gFailures;
    std::printf("FAIL: %s\n", what.c_str());
    // Flushed at once, so every failure line is already out even if the run later hangs or is
    // ended from outside.
    std::fflush(stdout);
}

// For checks a system cannot make (no Ctrl-C to send, no symbolic links): prints a note that
// counts neither as a check nor as a failure.
void Note(const std::string& what) {
    std::printf("note: %s\n", what.c_str());
    std::fflush(stdout);
}

// The program's arguments in UTF-8, whatever the code page.
std::vector<std::string> Arguments() {
    int count = 0;
    // CommandLineToArgvW splits the wide command line by the usual quoting rules; wide[0] is the
    // program itself, so the command is args[1].
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int k = 0; k < count; ++k) args.push_back(Utf8(wide[k]));
    // The array comes as one LocalAlloc block, so one LocalFree returns all of it.
    LocalFree(wide);
    return args;
}

// Any attributes at all, file or folder, count as existing; INVALID_FILE_ATTRIBUTES covers a
// missing path and one that cannot be queried alike.
bool Exists(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Reads up to 1 MiB. An error comes back in angle brackets, so a failed read fails any
    // comparison with expected bytes and still shows why in the message.
    if (!ReadWholeFile(path, 1 << 20, bytes, error)) return "<" + error + ">";
    return std::string(bytes.begin(), bytes.end());
}

void Write(const std::string& path, const std::string& bytes) {
    // Share mode 0 and CREATE_ALWAYS: the file is made, or cut to nothing, and written in one
    // WriteFile as raw bytes with no line-ending changes.
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr))
        Check(false, "cannot write " + path);
    CloseHandle(file);
}

void Remove(const std::string& path) {
    // DeleteFileW refuses a read-only file, so the attribute is cleared first; both results are
    // ignored, which makes removing a missing file a no-op.
    SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(WidePath(path).c_str());
}

// The names in folder, "." and ".." left out, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    // The "\*" pattern lists every entry; a missing folder gives an empty list.
    const HANDLE find = FindFirstFileW(WidePath(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    // Sorted, so two listings compare equal whatever order the system enumerates in; CheckFolders
    // relies on that.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // Names joined by single spaces inside brackets: {"a", "b"} gives "[a b]", no names give "[]".
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return "[" + text + "]";
}

// Runs this program again with args; returns its exit code (or ~0u).
DWORD RunSelf(const std::string& args, bool newConsole = false, HANDLE* running = nullptr) {
    // 32768 wide characters covers the longest extended-length path.
    wchar_t self[32768];
    GetModuleFileNameW(nullptr, self, 32768);
    // The program path is quoted so a folder name with spaces or non-ASCII letters survives; args
    // follow as given.
    std::wstring line = L"\"" + std::wstring(self) + L"\" " + Wide(args);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    // CREATE_NEW_CONSOLE gives the child a console of its own, so a Ctrl-C it sends to its console
    // group does not reach this process.
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, newConsole ? CREATE_NEW_CONSOLE : 0, nullptr,
                        nullptr, &start, &process)) {
        Check(false, "cannot start a second process: " + WindowsErrorText(GetLastError()));
        return ~0u;
    }
    CloseHandle(process.hThread);
    // With running given, the caller gets the process handle and must wait on and close it; the 0
    // returned then means only "started".
    if (running) {
        *running = process.hProcess;
        return 0;
    }
    // Waits at most a minute; a child still running then reports STILL_ACTIVE as its code.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = ~0u;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return code;
}

// Indexed by a TSaveStep's value, for messages; the order must follow the enum's, which
// CheckSaveSteps confirms by seeing the steps in turn.
const char* const kStepNames[] = {"Waiting", "Locked", "Cleaned", "Created", "HalfWritten",
                                  "Written", "Synced", "Closed",  "Renamed", "FolderSynced"};
// Matches the ten names; CheckKilledSaves walks steps 1 to 9 and CheckSaveSteps expects kStepCount
// - 1 reports.
constexpr int kStepCount = 10;

// --- Second processes ------------------------------------------------------------

TSaveStep gStopAt = TSaveStep::Locked;
// The action to take at gStopAt, set by each second process and by CheckScannerHold before AtStep
// is installed as the hook.
std::function<void()> gAtStop;

// Installed as the save's hook and called at every step; only the step equal to gStopAt runs
// gAtStop, so one action happens at one chosen point.
void AtStep(TSaveStep step) {
    if (step == gStopAt && gAtStop) gAtStop();
}

// save-and-die STEP TARGET: saves "new ... new" and is killed outright
// right after STEP.
int SaveAndDie(int step, const std::string& target) {
    // step is the enum's number as passed on the command line: 8, for example, kills right after
    // Renamed.
    gStopAt = TSaveStep(step);
    // Ends at once with exit code 9, with no unwinding or cleanup; CheckKilledSaves takes 9 as
    // proof that the kill came from the hook.
    gAtStop = [] { TerminateProcess(GetCurrentProcess(), 9); };
    SetSaveStepHookForTesting(AtStep);
    std::string error;
    // 4000 'n' bytes, the fresh string CheckKilledSaves expects once the step is Renamed or later.
    WriteFileAtomically(target, std::string(4000, 'n'), error);
    return 3; // not reached
}

// save-slowly MS EVENT TARGET: saves "slow", holding the lock for MS ms
// once half the bytes are written; EVENT is set when the lock is held.
int SaveSlowly(DWORD ms, const std::string& event, const std::string& target) {
    // A manual-reset event, unset, under a name the parent has already created, so both processes
    // share one object; the parent waits on it to learn that the lock is held.
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, Wide(event).c_str());
    gStopAt = TSaveStep::HalfWritten;
    // Captures held and ms by reference; both live until WriteFileAtomically returns, the only
    // time the hook can run.
    gAtStop = [&] {
        SetEvent(held);
        // Sleeping inside the hook keeps the save, and its lock, paused half written for ms
        // milliseconds.
        Sleep(ms);
    };
    SetSaveStepHookForTesting(AtStep);
    std::string error;
    // Exit code 0 only when the save went through; the parent checks it.
    return WriteFileAtomically(target, "slow save", error) ? 0 : 1;
}

// save-interrupted EVENT TARGET: a Ctrl-C (EVENT "c") or Ctrl-Break ("break")
// comes to this console half way through the save. The save must finish
// before the event ends the process, which then never writes TARGET.after.
// Where the system cannot send the event, TARGET.unsent says so.
int SaveInterrupted(const std::string& event, const std::string& target) {
    gStopAt = TSaveStep::HalfWritten;
    gAtStop = [&] {
        // Process group 0 sends the event to every process on this console, which is why the
        // parent starts this one in a console of its own.
        if (!GenerateConsoleCtrlEvent(event == "c" ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0))
            Write(target + ".unsent", WindowsErrorText(GetLastError()));
        Sleep(500); // long enough for the console's thread to act
    };
    SetSaveStepHookForTesting(AtStep);
    std::string error;
    // 3000 'i' bytes, what CheckConsoleEndings expects to find whole.
    WriteFileAtomically(target, std::string(3000, 'i'), error);
    Sleep(3000); // the held event ends the process here
    Write(target + ".after", "the process went on after the save");
    return 0;
}

// held-ending TARGET: the game holds the endings for a save still to come;
// Ctrl-C comes, is noted (TARGET.held says which signal it stands for) and
// ends the process once given back, which then never writes TARGET.after.
int HeldEnding(const std::string& target) {
    // Holding first makes the Ctrl-C sent next be noted instead of ending the process.
    HoldTerminationSignals();
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        Write(target + ".unsent", WindowsErrorText(GetLastError()));
        return 0;
    }
    // Waits up to 200 × 10 ms, two seconds, for the signal to be noted; HeldTerminationSignal
    // stays 0 until then.
    for (int k = 0; k < 200 && HeldTerminationSignal() == 0; ++k) Sleep(10);
    Sleep(300); // the process must still be here
    // The held signal's number as text; the parent compares it with SIGINT.
    Write(target + ".held", std::to_string(HeldTerminationSignal()));
    // Giving the signals back should end the process as Ctrl-C would, so the parent expects
    // STATUS_CONTROL_C_EXIT and no .after file.
    ReleaseTerminationSignals();
    Sleep(3000);
    Write(target + ".after", "the process went on");
    return 0;
}

// --- The checks ------------------------------------------------------------------

void CheckErrorTexts() {
    // Each code with the exact text the save and read errors use; disk full and handle disk full
    // share one text, as do a missing file and a missing path.
    const struct {
        DWORD code;
        const char* text;
    } rows[] = {
        {ERROR_FILE_NOT_FOUND, "No such file or directory"}, {ERROR_PATH_NOT_FOUND, "No such file or directory"},
        {ERROR_ACCESS_DENIED, "Permission denied"},          {ERROR_DISK_FULL, "No space left on device"},
        {ERROR_HANDLE_DISK_FULL, "No space left on device"},  {ERROR_WRITE_PROTECT, "Read-only file system"},
        {ERROR_SHARING_VIOLATION, "in use by another program"}, {ERROR_CRC, "Input/output error"},
    };
    for (const auto& row : rows)
        Check(WindowsErrorText(row.code) == row.text,
              "error " + std::to_string(row.code) + " reads \"" + WindowsErrorText(row.code) + "\"");
    // ErrnoOf maps the same codes to errno values; one is checked.
    Check(ErrnoOf(ERROR_FILE_NOT_FOUND) == ENOENT, "a missing file is ENOENT");
    // A code outside the table falls back to the system's own text, which must come as one line
    // without a trailing full stop so it reads well inside longer messages.
    const std::string other = WindowsErrorText(ERROR_BAD_EXE_FORMAT);
    Check(!other.empty() && other.find('\n') == std::string::npos && other.back() != '.',
          "another error reads as one line without a full stop: \"" + other + "\"");
}

void CheckReading() {
    // 22 bytes: the 21 written out plus the literal's closing zero. CR LF, an embedded zero and
    // Ctrl-Z would each change a text-mode read, so equality shows a binary read.
    Write("plain.bin", std::string("line\r\nzero\0byte\x1a end\n", 22));
    Check(Read("plain.bin") == std::string("line\r\nzero\0byte\x1a end\n", 22), "bytes read back as written (binary)");

    struct TRow {
        const char* path;
        const char* whole;  // ReadWholeFile's error
        const char* chunks; // ReadFileInChunks' error
        int code;
    };
    // A folder to be read as if a file; it stays for PathMayExist in CheckFolders.
    CreateDirectoryW(L"folder", nullptr);
    // Each bad path with the two readers' different error texts and the errno ReadFileInChunks
    // reports; NUL is the null device, not a regular file.
    const TRow rows[] = {
        {"missing.bin", "cannot open: No such file or directory", "No such file or directory", ENOENT},
        {"no\\such\\folder.bin", "cannot open: No such file or directory", "No such file or directory", ENOENT},
        {"folder", "is a folder", "Is a directory", EISDIR},
        {"NUL", "not a regular file", "not a regular file", EINVAL},
    };
    for (const TRow& row : rows) {
        std::vector<uint8_t> bytes;
        std::string error;
        Check(!ReadWholeFile(row.path, 1000, bytes, error) && error == row.whole,
              std::string("ReadWholeFile ") + row.path + ": \"" + error + "\"");
        int code = 0;
        bool called = false;
        // The chunk callback must never run when opening fails; if it did, called would be set.
        Check(!ReadFileInChunks(
                  row.path, [&](std::string_view) { return called = true; }, error, code) &&
                  error == row.chunks && code == row.code && !called,
              std::string("ReadFileInChunks ") + row.path + ": \"" + error + "\" (" + std::to_string(code) + ")");
    }

    std::vector<uint8_t> bytes;
    std::string error;
    Write("big.bin", std::string(200000, 'b'));
    // 200000 bytes against a limit one short: refused with bytes left empty; at exactly the limit
    // the file is read.
    Check(!ReadWholeFile("big.bin", 199999, bytes, error) && error == "file too large" && bytes.empty(),
          "a file over the limit: \"" + error + "\"");
    Check(ReadWholeFile("big.bin", 200000, bytes, error) && bytes.size() == 200000, "a file at the limit is read");
    size_t seen = 0, calls = 0;
    int code = 0;
    // maxBytes 100000 stops the read half way through the 200000-byte file; the callback would
    // stop early only for a chunk over kFileChunkSize, and its two calls together must give
    // exactly 100000 bytes.
    Check(ReadFileInChunks(
              "big.bin",
              [&](std::string_view chunk) {
                  seen += chunk.size();
                  ++calls;
                  return chunk.size() <= kFileChunkSize;
              },
              error, code, 100000) &&
              seen == 100000 && calls == 2,
          "chunks stop at maxBytes (" + std::to_string(seen) + " bytes in " + std::to_string(calls) + " chunks)");

    // A file another program holds with no sharing.
    const HANDLE held = CreateFileW(L"plain.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opened with no sharing by this process, so the reader's open meets a sharing violation,
    // reported as in use.
    Check(!ReadWholeFile("plain.bin", 1000, bytes, error) && error == "cannot open: in use by another program",
          "a file held by another program: \"" + error + "\"");
    CloseHandle(held);
}

// Every injected failure leaves the old file (or none) and no temporary.
void CheckSaveFaults() {
    // For each injected fault, the expected error and whether the new bytes are in place: only a
    // failed folder sync comes after the rename, so only it leaves the new file while still
    // reporting failure.
    const struct {
        TWriteFault fault;
        const char* error;
        bool replaced;
    } rows[] = {
        {TWriteFault::Create, "cannot create the temporary file: Permission denied", false},
        {TWriteFault::Write, "cannot write the temporary file: No space left on device", false},
        {TWriteFault::Sync, "cannot sync the temporary file: Input/output error", false},
        {TWriteFault::Close, "cannot close the temporary file: Input/output error", false},
        {TWriteFault::Rename, "cannot replace the file: Input/output error", false},
        {TWriteFault::SyncFolder, "saved, but cannot sync the folder: Input/output error", true},
    };
    // 2 × 6 = 12 cases: each fault with and without an old file to replace.
    for (bool hasOld : {true, false}) {
        for (const auto& row : rows) {
            const std::string what = std::string(row.error) + (hasOld ? "" : " (no old file)");
            // Each case starts from a known state: no file, or "old\r\n".
            Remove("fault.ini");
            if (hasOld) Write("fault.ini", "old\r\n");
            SetWriteFaultForTesting(row.fault);
            std::string error;
            const bool saved = WriteFileAtomically("fault.ini", "new\r\nnew\r\n", error);
            // Cleared before any check, so the Read and Exists calls and the next case run without
            // the fault.
            SetWriteFaultForTesting(TWriteFault::None);
            Check(!saved && error == row.error, what + ": got \"" + error + "\"");
            const std::string expected = row.replaced ? "new\r\nnew\r\n" : hasOld ? "old\r\n" : "";
            // With no old file and no replace, the file must not exist at all, not even empty.
            Check(row.replaced || hasOld ? Read("fault.ini") == expected : !Exists("fault.ini"),
                  what + ": the file holds \"" + Read("fault.ini") + "\"");
            Check(!Exists("fault.ini.tmp") && !Exists("fault.ini.lock"), what + ": a temporary or lock is left");
        }
    }
    std::string error;
    Check(WriteFileAtomically("fault.ini", "fine", error) && Read("fault.ini") == "fine",
          "a save after the faults: \"" + error + "\"");
}

// Filled by RecordStep while it is the save's hook, in the order the save reports.
std::vector<TSaveStep> gSteps;
void RecordStep(TSaveStep step) { gSteps.push_back(step); }

void CheckSaveSteps() {
    Write("steps.ini", "old");
    gSteps.clear();
    SetSaveStepHookForTesting(RecordStep);
    std::string error;
    Check(WriteFileAtomically("steps.ini", "new", error), "a plain save: \"" + error + "\"");
    SetSaveStepHookForTesting(nullptr);
    // Every step but Waiting: nobody else holds the lock.
    bool inOrder = gSteps.size() == kStepCount - 1;
    // Report k must be TSaveStep(k + 1): Locked at 1 through FolderSynced at 9.
    for (size_t k = 0; inOrder && k < gSteps.size(); ++k) inOrder = gSteps[k] == TSaveStep(k + 1);
    Check(inOrder, "the save reports its nine steps in order (" + std::to_string(gSteps.size()) + ")");
    Check(Read("steps.ini") == "new" && !Exists("steps.ini.tmp") && !Exists("steps.ini.lock"),
          "the save leaves the new file alone");

    // A leftover temporary, even a read-only one, goes.
    Write("steps.ini.tmp", "leftover");
    // Read-only, so the save must clear the attribute before it can remove the leftover.
    SetFileAttributesW(L"steps.ini.tmp", FILE_ATTRIBUTE_READONLY);
    Check(WriteFileAtomically("steps.ini", "newer", error) && Read("steps.ini") == "newer" &&
              !Exists("steps.ini.tmp"),
          "a leftover read-only temporary is removed: \"" + error + "\"");

    // A hidden file stays hidden.
    SetFileAttributesW(L"steps.ini", FILE_ATTRIBUTE_HIDDEN);
    Check(WriteFileAtomically("steps.ini", "hidden", error) &&
              (GetFileAttributesW(L"steps.ini") & FILE_ATTRIBUTE_HIDDEN),
          "the new file keeps the old one's hidden attribute");
    // Cleared again so the file can be overwritten or deleted later without the hidden flag in the
    // way.
    SetFileAttributesW(L"steps.ini", FILE_ATTRIBUTE_NORMAL);
}

// The process killed outright after each step: old or new, whole, and the
// next save goes through.
void CheckKilledSaves() {
    const std::string old(3000, 'o'), fresh(4000, 'n');
    // From Locked (1) to FolderSynced (9); Waiting is left out, as it needs another save holding
    // the lock.
    for (int step = int(TSaveStep::Locked); step < kStepCount; ++step) {
        // A fresh 3000-byte old file each pass, so a result of an earlier pass cannot pass as old.
        Write("killed.ini", old);
        const DWORD code = RunSelf("save-and-die " + std::to_string(step) + " killed.ini");
        const std::string now = Read("killed.ini");
        Check(code == 9, std::string("killed after ") + kStepNames[step] + ": exit code " + std::to_string(code));
        // Renamed (8) and FolderSynced (9) come after the move, so the new 4000 bytes are
        // expected; up to Closed (7) the old 3000 remain.
        const bool expectNew = step >= int(TSaveStep::Renamed);
        Check(now == (expectNew ? fresh : old),
              std::string("killed after ") + kStepNames[step] + ": the file holds " + std::to_string(now.size()) +
                  " bytes, expected the " + (expectNew ? "new" : "old") + " ones");
        Check(!Exists("killed.ini.lock"), std::string("killed after ") + kStepNames[step] + ": its lock is gone");
        std::string error;
        // The next save must cope with whatever the killed one left, its temporary included.
        Check(WriteFileAtomically("killed.ini", "next", error) && Read("killed.ini") == "next" &&
                  !Exists("killed.ini.tmp"),
              std::string("the save after one killed after ") + kStepNames[step] + ": \"" + error + "\"");
    }
}

// Two processes saving the same file take turns; one that holds the lock
// for too long is given up on, and the file stays whole.
void CheckLockBetweenProcesses() {
    // 1000 ms is expected to be waited out and 8000 ms given up on; the checks below split the two
    // at 5000.
    for (const DWORD hold : {1000ul, 8000ul}) {
        Write("shared.ini", "old");
        // The process id and hold make the event's name unique to this run and this pass, so
        // neither the two passes nor another run share an event.
        const std::string event = "Local\\zep-test-lock-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(hold);
        const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, Wide(event).c_str());
        HANDLE other = nullptr;
        // Started without waiting; other receives the running process's handle.
        RunSelf("save-slowly " + std::to_string(hold) + " " + event + " shared.ini", false, &other);
        // Only once the event is set does this process know the other holds the lock, so the save
        // below truly contends for it.
        Check(WaitForSingleObject(held, 20000) == WAIT_OBJECT_0, "the other save took the lock");
        std::string error;
        const bool saved = WriteFileAtomically("shared.ini", "this save", error);
        // Read before the other process ends: in the give-up case it must still be "old", the
        // other save being paused half way.
        const std::string right = Read("shared.ini");
        // Lets the other process finish, so its exit code and the final file can be checked.
        WaitForSingleObject(other, 30000);
        if (hold < 5000) {
            // Had they not taken turns, this save would have met the other's
            // temporary, or the other's move would have come last.
            Check(saved && right == "this save" && Read("shared.ini") == "this save",
                  "a save waits for the other process's save, then replaces it: \"" + error + "\", \"" +
                      Read("shared.ini") + "\"");
        } else {
            Check(!saved && error == "another save of this file is still going on" && right == "old",
                  "a save gives up on a lock held too long: \"" + error + "\", \"" + right + "\"");
        }
        DWORD code = ~0u;
        GetExitCodeProcess(other, &code);
        CloseHandle(other);
        CloseHandle(held);
        Check(code == 0, "the other process's save succeeded (" + std::to_string(code) + ")");
        // Once the long hold ends, the other save completes, so its bytes are what remains.
        if (hold >= 5000) Check(Read("shared.ini") == "slow save", "the other save went through in the end");
        Check(!Exists("shared.ini.tmp") && !Exists("shared.ini.lock"), "no temporary or lock is left");
    }
}

// Ctrl-C and Ctrl-Break during a save end the process only once the file
// is whole.
void CheckConsoleEndings() {
    // Each event in turn; the child gets a new console so the event reaches only it.
    for (const char* event : {"c", "break"}) {
        Write("ended.ini", "old");
        Remove("ended.ini.after");
        Remove("ended.ini.unsent");
        RunSelf(std::string("save-interrupted ") + event + " ended.ini", true);
        // The child writes .unsent when GenerateConsoleCtrlEvent fails; then there is nothing to
        // check, and a note says why.
        if (Exists("ended.ini.unsent")) {
            Note(std::string("this system sends no Ctrl-") + event + " to a console (" + Read("ended.ini.unsent") +
                 "): not checked");
            continue;
        }
        // All 3000 bytes and no temporary show the save finished before the event took effect.
        Check(Read("ended.ini") == std::string(3000, 'i') && !Exists("ended.ini.tmp"),
              std::string("Ctrl-") + event + " during a save: the save finished first (" +
                  std::to_string(Read("ended.ini").size()) + " bytes)");
        Check(!Exists("ended.ini.after"), std::string("Ctrl-") + event + " still ended the process after the save");
    }
}

// A save that builds on the file as it is under the lock, the lock not
// waited for (Busy at once), bytes that cannot be made, a sync that fails.
void CheckReplaceInTurn() {
    Write("turn.ini", "old");
    const std::string event = "Local\\zep-test-turn-" + std::to_string(GetCurrentProcessId());
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, Wide(event).c_str());
    HANDLE other = nullptr;
    // The other save holds the lock for 1.5 s, long enough for the busy case and well inside the
    // 10 s wait below.
    RunSelf("save-slowly 1500 " + event + " turn.ini", false, &other);
    Check(WaitForSingleObject(held, 20000) == WAIT_OBJECT_0, "the other save took the lock");
    gSteps.clear();
    SetSaveStepHookForTesting(RecordStep);
    std::string error;
    bool called = false;
    // Timeout 0 must report Busy without waiting, without calling the bytes callback and without a
    // single step reported.
    const TReplaceOutcome busy = ReplaceFileInTurn(
        "turn.ini", [&](std::string&, std::string&) { return called = true; }, 0, error);
    Check(busy == TReplaceOutcome::Busy && error == "another process kept the file locked" && !called &&
              gSteps.empty() && Read("turn.ini") == "old",
          "a save that may not wait finds the file busy at once: \"" + error + "\"");
    // With a 10 s wait this call gets the lock after the other save, and its callback reads the
    // file then, so it builds on "slow save".
    const TReplaceOutcome merged = ReplaceFileInTurn(
        "turn.ini",
        [&](std::string& bytes, std::string&) {
            bytes = Read("turn.ini") + " + this run";
            return true;
        },
        10000, error);
    SetSaveStepHookForTesting(nullptr);
    Check(merged == TReplaceOutcome::Replaced && Read("turn.ini") == "slow save + this run",
          "a save that waits builds on what the other wrote: \"" + Read("turn.ini") + "\" " + error);
    // The wait shows as one Waiting step, before any other.
    Check(!gSteps.empty() && gSteps.front() == TSaveStep::Waiting &&
              std::count(gSteps.begin(), gSteps.end(), TSaveStep::Waiting) == 1,
          "the wait is reported once, first");
    WaitForSingleObject(other, 30000);
    CloseHandle(other);
    CloseHandle(held);

    // A callback that returns false gives Failed with its own why as the error, leaves the file as
    // it was and still removes the lock.
    const TReplaceOutcome refused = ReplaceFileInTurn(
        "turn.ini",
        [](std::string&, std::string& why) {
            why = "cannot read it";
            return false;
        },
        0, error);
    Check(refused == TReplaceOutcome::Failed && error == "cannot read it" &&
              Read("turn.ini") == "slow save + this run" && !Exists("turn.ini.lock"),
          "bytes that cannot be made change nothing: \"" + error + "\"");
    // A folder-sync fault comes after the move, so the outcome is Unsynced: the new bytes are in
    // place but not known to be durable.
    SetWriteFaultForTesting(TWriteFault::SyncFolder);
    const TReplaceOutcome unsynced = ReplaceFileInTurn(
        "turn.ini",
        [](std::string& bytes, std::string&) {
            bytes = "new";
            return true;
        },
        0, error);
    SetWriteFaultForTesting(TWriteFault::None);
    Check(unsynced == TReplaceOutcome::Unsynced && Read("turn.ini") == "new", "a failed sync: in place, in doubt");
}

// The endings held for a save still to come: noted, and acting once given
// back; nothing happens when none came.
void CheckHeldEndings() {
    // Holding twice and releasing twice must act as once each.
    HoldTerminationSignals();
    HoldTerminationSignals(); // again: no change
    Check(HeldTerminationSignal() == 0, "nothing held before anything came");
    ReleaseTerminationSignals(); // nothing came: the program goes on (else its exit code says so)
    ReleaseTerminationSignals();

    // Clears the marker files of any earlier run, since whether they exist decides the checks.
    Remove("held.ini.held");
    Remove("held.ini.after");
    Remove("held.ini.unsent");
    // New console, so the child's Ctrl-C reaches only the child.
    const DWORD code = RunSelf("held-ending held.ini", true);
    if (Exists("held.ini.unsent")) {
        Note("this system sends no Ctrl-C to a console: the held endings are not checked");
        return;
    }
    // The child writes the held signal's number; Ctrl-C must be noted as SIGINT.
    Check(Read("held.ini.held") == std::to_string(SIGINT), "Ctrl-C held, noted as SIGINT: \"" + Read("held.ini.held") + "\"");
    // STATUS_CONTROL_C_EXIT is what a process ended by Ctrl-C reports, and no .after file shows it
    // ended during its three-second sleep after the release.
    Check(!Exists("held.ini.after") && code == STATUS_CONTROL_C_EXIT,
          "given back, it ended the process as Ctrl-C does (exit code " + std::to_string(code) + ")");
}

// A virus scanner or indexer that opens the new file for a moment (without
// letting it be deleted) delays the save's move; the save waits it out.
void CheckScannerHold() {
    Write("scanned.ini", "old");
    Write("probe.ini", "probe");
    // Probe: hold scanned.ini as a scanner would, reading and sharing reads but not deletion, and
    // see whether another file can be moved over it.
    const HANDLE probe = CreateFileW(L"scanned.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // True when that move fails, that is, when the system enforces the hold this check depends on.
    const bool modelled = !MoveFileExW(L"probe.ini", L"scanned.ini", MOVEFILE_REPLACE_EXISTING);
    CloseHandle(probe);
    Remove("probe.ini");
    if (!modelled) {
        Note("this system lets a file held without FILE_SHARE_DELETE be replaced: the scanner check says nothing");
        return;
    }
    std::atomic<bool> released{false};
    std::thread scanner;
    // Right after the temporary is closed, before it is moved over scanned.ini.
    gStopAt = TSaveStep::Closed;
    gAtStop = [&] {
        // The same kind of hold on the target, taken from inside the save.
        const HANDLE held =
            CreateFileW(L"scanned.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // A thread gives the hold back after 300 ms, while the save waits to make its move; the
        // thread owns held and closes it.
        scanner = std::thread([held, &released] {
            Sleep(300);
            released = true;
            CloseHandle(held);
        });
    };
    SetSaveStepHookForTesting(AtStep);
    std::string error;
    const bool saved = WriteFileAtomically("scanned.ini", "new", error);
    SetSaveStepHookForTesting(nullptr);
    // Cleared so a later AtStep cannot run this lambda, whose captures are locals of this
    // function.
    gAtStop = nullptr;
    // Joined before released is read and before the locals the thread refers to go away.
    if (scanner.joinable()) scanner.join();
    Check(saved && released && Read("scanned.ini") == "new" && !Exists("scanned.ini.tmp"),
          "a save waits for a scanner that holds the file: \"" + error + "\"");
}

// A REPARSE_DATA_BUFFER of a symbolic link.
std::string LinkData(const std::wstring& substitute, const std::wstring& print, bool relative, ULONG tag = 0xA000000C) {
    // A 20-byte fixed part: tag (4), data length (2), reserved (2), four 16-bit name offsets and
    // lengths, then the 4-byte flags at 16; the UTF-16 names follow.
    std::string data(20, '\0');
    auto put16 = [&](size_t at, size_t v) { data[at] = char(v & 0xFF), data[at + 1] = char(v >> 8); };
    const size_t sub = substitute.size() * 2, pr = print.size() * 2;
    std::memcpy(data.data(), &tag, 4);
    // The data length counts everything after the first 8 bytes: 12 fixed bytes plus both names.
    // Substitute and print "x.ini", 10 bytes each, give 32, for 40 bytes in all.
    put16(4, 12 + sub + pr);
    // Substitute name first, at offset 0 of the name area; print name right after it, at offset
    // sub.
    put16(8, 0);
    put16(10, sub);
    put16(12, sub);
    put16(14, pr);
    // Flag 1 marks the target as relative to the link's folder.
    data[16] = relative ? 1 : 0;
    data.append(reinterpret_cast<const char*>(substitute.data()), sub);
    data.append(reinterpret_cast<const char*>(print.data()), pr);
    return data;
}

void CheckLinks() {
    struct TRow {
        std::string data;
        bool ok;
        const char* target;
        bool relative;
    };
    const TRow rows[] = {
        {LinkData(L"\\??\\C:\\Games\\highscore.ini", L"C:\\Games\\highscore.ini", false), true,
         "C:\\Games\\highscore.ini", false},
        {LinkData(L"\\??\\UNC\\server\\share\\x.ini", L"", false), true, "\\\\server\\share\\x.ini", false},
        {LinkData(L"..\\scores\\h\u00e9.ini", L"..\\scores\\h\u00e9.ini", true), true, "..\\scores\\h\xc3\xa9.ini", true},
        {LinkData(L"", L"only-print.ini", true), true, "only-print.ini", true},
        {LinkData(L"x.ini", L"x.ini", true, 0xA0000003), false, "", false}, // a mount point
        {LinkData(L"x.ini", L"x.ini", true).substr(0, 24), false, "", false}, // cut short
    };
    for (size_t k = 0; k < std::size(rows); ++k) {
        std::string target;
        bool relative = false;
        const bool ok = ParseSymbolicLink(rows[k].data.data(), rows[k].data.size(), target, relative);
        // On failure only ok is compared; target and relative count only on success.
        Check(ok == rows[k].ok && (!ok || (target == rows[k].target && relative == rows[k].relative)),
              "link data row " + std::to_string(k) + ": \"" + target + "\"");
    }
    // A relative target is joined to the link's folder, keeping the link's own separator
    // ("C:/Games/" + "..\real.ini"); one starting with "\" takes only the link's drive; an
    // absolute one stands as it is.
    Check(LinkDestination("C:\\Games\\link.ini", "real.ini", true) == "C:\\Games\\real.ini", "a relative link");
    Check(LinkDestination("C:/Games/link.ini", "..\\real.ini", true) == "C:/Games/..\\real.ini",
          "a relative link beside '/'");
    Check(LinkDestination("C:\\Games\\link.ini", "\\Saves\\real.ini", true) == "C:\\Saves\\real.ini",
          "a link from the root of its drive");
    Check(LinkDestination("link.ini", "real.ini", true) == "real.ini", "a relative link in the current folder");
    Check(LinkDestination("C:\\Games\\link.ini", "D:\\real.ini", false) == "D:\\real.ini", "an absolute link");

    std::string target, error;
    Write("plain.ini", "x");
    // A path that is no link, or that does not exist, comes back unchanged and without error.
    Check(ResolveLinks("plain.ini", target, error) && target == "plain.ini", "a plain file is no link");
    Check(ResolveLinks("absent.ini", target, error) && target == "absent.ini", "a missing file is no link");

    // Real links where the system has them (Windows with developer mode or
    // the privilege); Wine has none.
    Write("real.ini", "old");
    // The flag lets developer mode make links without privilege; a link that cannot be made, or is
    // no reparse point, skips the real-link checks with a note.
    if (!CreateSymbolicLinkW(L"link.ini", L"real.ini", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        !(GetFileAttributesW(L"link.ini") & FILE_ATTRIBUTE_REPARSE_POINT) ||
        GetFileAttributesW(L"link.ini") == INVALID_FILE_ATTRIBUTES) {
        Note("this system makes no symbolic links: links checked on their reparse data alone");
        return;
    }
    Check(ResolveLinks("link.ini", target, error) && target == "real.ini", "a link resolves: \"" + target + "\"");
    // The save must write the link's target and leave the link itself a reparse point.
    Check(WriteFileAtomically("link.ini", "through", error) && Read("real.ini") == "through" &&
              (GetFileAttributesW(L"link.ini") & FILE_ATTRIBUTE_REPARSE_POINT),
          "a save through a link replaces its target and keeps the link");
}

void CheckFolders(const std::string& locked) {
    wchar_t appData[32768];
    // n is the length without the closing zero, so the wide string holds exactly the variable's
    // value.
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", appData, 32768);
    Check(n > 0 && PerUserDataFolder() == Utf8(std::wstring(appData, n)) + "\\ZEP",
          "the per-user folder is %APPDATA%\\ZEP: \"" + PerUserDataFolder() + "\"");

    Check(FolderTakesNewFiles("."), "the scratch folder takes new files");
    // The listings before and after must match: the probe may leave nothing behind, even where it
    // is refused.
    const std::vector<std::string> before = Entries(locked);
    Check(!FolderTakesNewFiles(locked), "a folder that refuses new files: " + locked);
    Check(Entries(locked) == before, "asking leaves nothing behind in " + locked);
    const std::vector<std::string> here = Entries(".");
    // Asked again only for the leftover check; the answer is not used.
    FolderTakesNewFiles(".");
    Check(Entries(".") == here, "asking leaves nothing behind here: " + Joined(Entries(".")));
    Check(!FolderTakesNewFiles("no-such-folder"), "a missing folder takes no files");

    Check(PathMayExist("plain.bin") && PathMayExist("folder"), "what is there may exist");
    // A missing parent folder also means the path cannot exist.
    Check(!PathMayExist("absent.bin") && !PathMayExist("absent\\below.bin"), "what is not there does not");

    std::string error;
    // Mixed separators in one path; every level must be made.
    Check(MakeFolders("made\\one/two\\three", error) && (GetFileAttributesW(L"made\\one\\two\\three") &
                                                          FILE_ATTRIBUTE_DIRECTORY),
          "folders made under both separators: \"" + error + "\"");
    Check(MakeFolders("made\\one", error), "folders that are there already");
    Write("made\\file", "x");
    // rfind at 0 tests that the error starts with this text, whatever system reason follows it.
    Check(!MakeFolders("made\\file\\below", error) && error.rfind("cannot create the folder made\\file\\below", 0) == 0,
          "a file in the way: \"" + error + "\"");
    // An existing file where the folder should be is reported plainly.
    Check(!MakeFolders("made\\file", error) && error == "made\\file is not a folder", "a file: \"" + error + "\"");

    // Longer than Windows' classic 260 characters, from the current folder.
    wchar_t here16[32768];
    // GetCurrentDirectoryW returns the length, so the wide string takes exactly that many
    // characters.
    const std::string cwd = Utf8(std::wstring(here16, GetCurrentDirectoryW(32768, here16)));
    std::string deep = cwd;
    // Appends numbered folder names until the absolute path is at least 400 characters, beyond the
    // classic 260, then makes, saves and checks there.
    for (int k = 0; deep.size() < 400; ++k) deep += "\\a-folder-to-make-the-path-long-" + std::to_string(k);
    Check(MakeFolders(deep, error), "a folder " + std::to_string(deep.size()) + " characters long: \"" + error + "\"");
    Check(WriteFileAtomically(deep + "\\highscore.ini", "deep", error) && Read(deep + "\\highscore.ini") == "deep",
          "a save and a read there: \"" + error + "\"");
    Check(FolderTakesNewFiles(deep), "that folder takes new files");
}

void CheckProgramFolder(const std::string& expected) {
    std::string error;
    // expected comes from the script, a Windows path with non-ASCII letters, so this compares the
    // UTF-8 form of the program's folder.
    const std::string folder = ProgramFolder(error);
    Check(folder == expected, "the program's folder is \"" + folder + "\", expected \"" + expected + "\" " + error);
    // The script places marker.txt, holding "marker", beside the program.
    Check(Read(folder + "\\marker.txt") == "marker", "a file beside the program is read by its UTF-8 path");
    wchar_t before[32768];
    // Kept to return to the scratch folder at the end, since later checks work relative to it.
    GetCurrentDirectoryW(32768, before);
    Check(ChangeFolder(folder, error) && Read("marker.txt") == "marker", "the game enters its folder: \"" + error + "\"");
    // A non-ASCII file name written and read back inside the program's folder, then removed.
    Check(WriteFileAtomically("highscore-\xc3\xa9\xe6\xb8\xb8.ini", "scores", error) &&
              Read("highscore-\xc3\xa9\xe6\xb8\xb8.ini") == "scores",
          "a save under a non-ASCII name: \"" + error + "\"");
    Remove("highscore-\xc3\xa9\xe6\xb8\xb8.ini");
    Check(!ChangeFolder("no-such-folder", error) && error == "No such file or directory",
          "entering a missing folder: \"" + error + "\"");
    // Back to the scratch folder, where CheckClock and any later check run.
    SetCurrentDirectoryW(before);
}

void CheckClock(bool expectGpu) {
    int64_t last = SteadyNanoseconds();
    bool steady = true;
    // A thousand reads in a row; any one smaller than the one before fails the check.
    for (int k = 0; k < 1000; ++k) {
        const int64_t now = SteadyNanoseconds();
        steady = steady && now >= last;
        last = now;
    }
    Check(steady, "the steady clock never goes back");
    bool early = false;
    // 1 ms, 3 ms and about a sixtieth of a second, each first as a deadline that must not be left
    // early, then as a plain duration.
    for (int64_t wait : {1'000'000LL, 3'000'000LL, 16'666'667LL}) {
        const int64_t until = SteadyNanoseconds() + wait;
        SleepUntilNanoseconds(until);
        early = early || SteadyNanoseconds() < until;
        SleepForNanoseconds(wait);
    }
    Check(!early, "no sleep until a time ends before it");
    // A zero or negative duration and a deadline long past must return at once rather than wait or
    // fail.
    SleepForNanoseconds(0);
    SleepForNanoseconds(-5);
    SleepUntilNanoseconds(0);
    // EXPECT_GPU comes from the host, so the answer must match it either way.
    Check(HasGraphicsProcessor() == expectGpu,
          std::string("a GPU is ") + (HasGraphicsProcessor() ? "seen" : "not seen") + ", as on the host");
}

} // namespace

int main() {
    const std::vector<std::string> args = Arguments();
    // With no command the string is empty, which falls through to the usage text.
    const std::string command = args.size() > 1 ? args[1] : "";
    // The second-process commands come first, each with its exact argument count; their exit codes
    // go back to the RunSelf that started them.
    if (command == "save-and-die" && args.size() == 4) return SaveAndDie(std::stoi(args[2]), args[3]);
    if (command == "save-slowly" && args.size() == 5) return SaveSlowly(DWORD(std::stoul(args[2])), args[3], args[4]);
    if (command == "save-interrupted" && args.size() == 4) return SaveInterrupted(args[2], args[3]);
    if (command == "held-ending" && args.size() == 3) return HeldEnding(args[2]);
    // Only "check" with three arguments runs the suite; anything else exits 2.
    if (command != "check" || args.size() != 5) {
        std::fprintf(stderr, "usage: zep-win32-tests check EXPECTED_FOLDER LOCKED_FOLDER EXPECT_GPU\n");
        return 2;
    }
    // Order matters: CheckReading makes plain.bin and the folder that CheckFolders expects, and
    // CheckProgramFolder restores the current folder before CheckClock.
    CheckErrorTexts();
    CheckReading();
    CheckSaveFaults();
    CheckSaveSteps();
    CheckKilledSaves();
    CheckLockBetweenProcesses();
    CheckConsoleEndings();
    CheckReplaceInTurn();
    CheckHeldEndings();
    CheckScannerHold();
    CheckLinks();
    CheckFolders(args[3]);
    CheckProgramFolder(args[2]);
    CheckClock(args[4] == "1");
    std::printf("%d of %d checks failed\n", gFailures, gChecks);
    // 1 when any check failed, 0 otherwise; notes do not count.
    return gFailures == 0 ? 0 : 1;
}
