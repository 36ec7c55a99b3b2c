// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The best-score file: how lines turn into numbers, how whole files read
// (including hand-edited, foreign, huge and broken ones), the exact bytes the
// game writes, and that a failed save never damages the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/Game.h"
#include "platform/Files.h"
#include "records/HighScores.h"
#include "TestSupport.h"

using TScores = std::array<int32_t, 4>;

namespace {

// Writes bytes to path, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// All bytes of path ("<missing>" when it cannot be opened).
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in folder, sorted: shows any temporary a save left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes this process has read through read() so far, from /proc; -1 if the
// kernel does not tell.
long long BytesReadSoFar() {
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Peak resident memory of the process in KiB.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 10^n modulo 2^32, by squaring: the value a run of n nines wraps to is this
// minus 1, worked out without walking the digits the way the reader does.
uint32_t PowerOfTenWrapped(uint64_t n) {
    uint32_t result = 1, base = 10;
    while (n > 0) {
        if (n & 1) result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

// A fresh folder under /tmp per test, removed afterwards; the test hook is
// always reset so one test's fault cannot leak into the next.
class HighScoreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zep-highscores-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        folder = pattern;
        file = folder + "/highscore.ini";
    }
    void TearDown() override {
        SetWriteFaultForTesting(TWriteFault::None);
        SetSaveStepHookForTesting(nullptr);
        if (!folder.empty()) {
            chmod(folder.c_str(), 0755);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::string folder;
    std::string file;
};

} // namespace

// --- One line ---------------------------------------------------------------

TEST(ParseScoreLine, Table) {
    struct TCase {
        std::string line;
        int32_t expected;
    };
    const TCase cases[] = {
        {"12", 12},
        {"  12  ", 12},
        {"\t\v\f\r\n 12", 12},     // every white space byte is skipped in front
        {"007", 7},
        {"12abc", 12},
        {"12 34", 12},
        {"1e3", 1},
        {"-3", -3},
        {"+7", 7},
        {"-0", 0},
        {"$ff", 255},
        {"$FF", 255},
        {"$fF", 255},
        {"-$10", -16},
        {"$1g", 1},
        {"%101", 5},
        {"%102", 2},
        {"%2", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"%", 0},
        {"$", 0},
        {"-", 0},
        {"+", 0},
        {"- 5", 0},
        {"+ 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"$-5", 0},
        {"%$1", 0},
        {"$%1", 0},
        {"\xA0" "5", 0},           // Latin-1 no-break space is not white space
        {"\xEF\xBB\xBF" "5", 0},   // nor is a UTF-8 byte-order mark
        {std::string("12\0" "34", 5), 12},
        {"1\r2", 1},               // inside a number CR is just a non-digit
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},   // wraps
        {"-2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-4294967297", -1},
        {"99999999999999999999", static_cast<int32_t>(PowerOfTenWrapped(20) - 1)},
        {"$FFFFFFFF", -1},
        {"$100000001", 1},
        {"-$80000000", INT32_MIN},
        {"%" + std::string(33, '1'), -1}, // 2^33 - 1 wraps to all ones
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseScoreLine(c.line), c.expected) << "line \"" << c.line << "\"";
}

// --- Whole files ------------------------------------------------------------

TEST_F(HighScoreFolder, ReadsWholeFiles) {
    struct TCase {
        const char* name;
        std::string bytes;
        TScores expected;
    };
    const TCase cases[] = {
        {"LF only", "1\n2\n3\n4\n", {1, 2, 3, 4}},
        {"CR LF", "1\r\n2\r\n3\r\n4\r\n", {1, 2, 3, 4}},
        {"no final line break", "1\n2\n3\n4", {1, 2, 3, 4}},
        {"lone CR: one line", "1\r2\r3\r4\r", {1234, 0, 0, 0}},
        {"lone CR, wrapping", "42949\r67297\r", {1, 0, 0, 0}},
        {"CR inside a number", "1\r2\n3\n", {12, 3, 0, 0}},
        {"byte-order mark", "\xEF\xBB\xBF" "5\r\n6\r\n7\r\n8\r\n", {0, 6, 7, 8}},
        {"NUL ends a line", std::string("5\0" "6\0" "7\n8", 7), {5, 6, 7, 8}},
        {"NUL then LF is two line ends", std::string("5\0\n6", 4), {5, 0, 6, 0}},
        {"short file", "9\n10", {9, 10, 0, 0}},
        {"one line", "9\n", {9, 0, 0, 0}},
        {"empty file", "", {0, 0, 0, 0}},
        {"only CRs", "\r\r\r", {0, 0, 0, 0}},
        {"more than four lines", "1\n2\n3\n4\n5\n6\n", {1, 2, 3, 4}},
        {"seven then four LF", "7\n\n\n\n", {7, 0, 0, 0}},
        {"hand-edited", "  12  \n\t-3 best!\n$ff\n%101\n", {12, -3, 255, 5}},
        {"garbage after the fourth line", "1\n2\n3\n4\n\xFF\xFE\0junk", {1, 2, 3, 4}},
        {"extremes", "-2147483648\r\n2147483647\r\n4294967297\r\n-1\r\n", {INT32_MIN, INT32_MAX, 1, -1}},
    };
    for (const TCase& c : cases) {
        WriteBytes(file, c.bytes);
        TScores got{-9, -9, -9, -9};
        std::string error = "stale";
        EXPECT_TRUE(ReadHighScoreFile(file, got, error)) << c.name << ": " << error;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(HighScoreFolder, UnreadablePathsGiveZerosAndTheReason) {
    struct TCase {
        const char* name;
        std::string path;
        std::string reason;
    };
    std::vector<TCase> cases = {
        {"missing", folder + "/none.ini", std::strerror(ENOENT)},
        {"folder", folder, std::strerror(EISDIR)},
        {"inside a file", file + "/x", std::strerror(ENOTDIR)},
    };
    WriteBytes(file, "1\n2\n3\n4\n");
    const std::string fifo = folder + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    cases.push_back({"FIFO without a writer (must not hang)", fifo, "not a regular file"});
    for (const TCase& c : cases) {
        TScores got{5, 5, 5, 5};
        std::string error;
        EXPECT_FALSE(ReadHighScoreFile(c.path, got, error)) << c.name;
        EXPECT_EQ(got, (TScores{0, 0, 0, 0})) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

// As an ordinary user: root reads a file whatever its mode.
TEST_F(HighScoreFolder, FileWithoutReadPermissionGivesZeros) {
    RunAsOrdinaryUser([] {
        TTempDir own;
        const std::string file = own / "highscore.ini";
        WriteBytes(file, "1\n2\n3\n4\n");
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
        TScores got{5, 5, 5, 5};
        std::string error;
        EXPECT_FALSE(ReadHighScoreFile(file, got, error));
        EXPECT_EQ(got, (TScores{0, 0, 0, 0}));
        EXPECT_EQ(error, std::strerror(EACCES));
    });
}

TEST_F(HighScoreFolder, HugeSparseFileStopsAfterTheFourthLine) {
    const off_t size = 500LL * 1024 * 1024;
    WriteBytes(file, "5\n6\n7\n8\n");
    ASSERT_EQ(truncate(file.c_str(), size), 0) << std::strerror(errno);

    const long long before = BytesReadSoFar();
    TScores got{};
    std::string error;
    ASSERT_TRUE(ReadHighScoreFile(file, got, error)) << error;
    const long long after = BytesReadSoFar();
    EXPECT_EQ(got, (TScores{5, 6, 7, 8}));
    if (before < 0) GTEST_SKIP() << "/proc/self/io not readable: bytes read not checked";
    EXPECT_LT(after - before, 1024 * 1024) << "read far past the fourth line";
}

// Writes head, then `fill` copies of byte c, then tail, in 1 MiB pieces.
void WriteLongFile(const std::string& path, const std::string& head, size_t fill, char c, const std::string& tail) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const std::string piece(1024 * 1024, c);
    for (size_t written = 0; written < fill;) {
        const size_t n = std::min(piece.size(), fill - written);
        ASSERT_EQ(write(fd, piece.data(), n), static_cast<ssize_t>(n));
        written += n;
    }
    ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(close(fd), 0);
}

// Reading stops after kHighScoreReadLimit bytes, and what it gives is what
// the format gives on exactly those bytes as a whole file: checked against a
// second file holding only that prefix, around the limit and far past it.
TEST_F(HighScoreFolder, ReadingStopsAtTheLimitAndReadsThePrefix) {
    const size_t limit = kHighScoreReadLimit;
    struct TCase {
        const char* name;
        std::string head;
        size_t fill;
        char c;
        std::string tail;
    };
    const TCase cases[] = {
        {"first line just short of the limit", "", limit - 2, '9', "\n2\n3\n4\n"},
        {"first line ends at the limit", "", limit - 1, '9', "\n2\n3\n4\n"},
        {"first line fills the limit", "", limit, '9', "\n2\n3\n4\n"},
        {"first line one past the limit", "", limit + 1, '9', "\n2\n3\n4\n"},
        {"fourth line cut by the limit", "1\n2\n3\n", limit, '7', "\n"},
        {"blanks up to the limit, then a number", "", limit, ' ', "5\n6\n7\n8\n"},
        {"CRs up to the limit", "1\n", limit, '\r', "2\n3\n4\n"},
        {"a 32 MiB first line", "", 32u * 1024 * 1024, '9', "\n2\n3\n4\n"},
        {"a 32 MiB fifth line", "1\n2\n3\n4\n", 32u * 1024 * 1024, '8', "\n"},
    };
    const std::string prefixFile = folder + "/prefix.ini";
    for (const TCase& c : cases) {
        WriteLongFile(file, c.head, c.fill, c.c, c.tail);
        const std::string whole = c.fill > 2 * limit ? c.head + std::string(limit, c.c) : ReadBytes(file);
        WriteBytes(prefixFile, whole.substr(0, std::min(whole.size(), limit)));
        TScores expected{};
        std::string error;
        ASSERT_TRUE(ReadHighScoreFile(prefixFile, expected, error)) << error;

        const long long before = BytesReadSoFar();
        const long peakBefore = PeakRssKiB();
        TScores got{-9, -9, -9, -9};
        ASSERT_TRUE(ReadHighScoreFile(file, got, error)) << c.name << ": " << error;
        const long long after = BytesReadSoFar();
        EXPECT_EQ(got, expected) << c.name;
        // Reading /proc/self/io itself counts a few hundred bytes.
        if (before >= 0) {
            EXPECT_LE(after - before, static_cast<long long>(limit) + 512) << c.name;
        }
        EXPECT_LT(PeakRssKiB() - peakBefore, 1024) << c.name << ": peak memory grew";
    }
    // The limit itself, spelled out once: 4096 nines are all that count.
    WriteLongFile(file, "", 32u * 1024 * 1024, '9', "\n2\n3\n4\n");
    TScores got{};
    std::string error;
    ASSERT_TRUE(ReadHighScoreFile(file, got, error)) << error;
    EXPECT_EQ(got, (TScores{static_cast<int32_t>(PowerOfTenWrapped(kHighScoreReadLimit) - 1), 0, 0, 0}));
}

// --- Writing ----------------------------------------------------------------

TEST(FormatHighScores, ExactBytes) {
    EXPECT_EQ(FormatHighScores({12, 0, 7, 0}),
              std::string("\x31\x32\x0D\x0A\x30\x0D\x0A\x37\x0D\x0A\x30\x0D\x0A", 13));
    EXPECT_EQ(FormatHighScores({-1, INT32_MIN, INT32_MAX, -40}),
              "-1\r\n-2147483648\r\n2147483647\r\n-40\r\n");
}

TEST_F(HighScoreFolder, SaveWritesExactBytesAndReadsBack) {
    const TScores values{INT32_MIN, -1, 0, INT32_MAX};
    std::string error;
    WriteBytes(file, "old contents that are much longer than the new ones\n\n\n\n\n\n");
    ASSERT_TRUE(WriteHighScoreFile(file, values, error)) << error;
    EXPECT_EQ(ReadBytes(file), FormatHighScores(values));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
    TScores back{};
    ASSERT_TRUE(ReadHighScoreFile(file, back, error)) << error;
    EXPECT_EQ(back, values);
}

TEST_F(HighScoreFolder, LeftoverTemporaryOfACrashedRunIsReplaced) {
    const std::string leftover = file + ".tmp-" + std::to_string(getpid());
    WriteBytes(leftover, "half");
    std::string error;
    ASSERT_TRUE(WriteHighScoreFile(file, {1, 2, 3, 4}, error)) << error;
    EXPECT_EQ(ReadBytes(file), "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

TEST_F(HighScoreFolder, EachFailedStepKeepsTheOldFile) {
    struct TCase {
        TWriteFault fault;
        const char* reason;
    };
    const TCase cases[] = {
        {TWriteFault::Create, "cannot create the temporary file: Permission denied"},
        {TWriteFault::Write, "cannot write the temporary file: No space left on device"},
        {TWriteFault::Sync, "cannot sync the temporary file: Input/output error"},
        {TWriteFault::Close, "cannot close the temporary file: Input/output error"},
        {TWriteFault::Rename, "cannot replace the file: Input/output error"},
    };
    const std::string old = "3\r\n1\r\n4\r\n1\r\n";
    for (const TCase& c : cases) {
        WriteBytes(file, old);
        SetWriteFaultForTesting(c.fault);
        std::string error;
        EXPECT_FALSE(WriteHighScoreFile(file, {9, 9, 9, 9}, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(ReadBytes(file), old) << c.reason;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"}) << c.reason;

        // With no old file, a failed save must not leave one (not even empty).
        ASSERT_EQ(unlink(file.c_str()), 0);
        EXPECT_FALSE(WriteHighScoreFile(file, {9, 9, 9, 9}, error)) << c.reason;
        EXPECT_TRUE(Names(folder).empty()) << c.reason;
    }
}

TEST_F(HighScoreFolder, FailedFolderSyncReportsButTheNewFileIsWhole) {
    WriteBytes(file, "1\r\n1\r\n1\r\n1\r\n");
    SetWriteFaultForTesting(TWriteFault::SyncFolder);
    std::string error;
    EXPECT_FALSE(WriteHighScoreFile(file, {2, 2, 2, 2}, error));
    EXPECT_EQ(error, "saved, but cannot sync the folder: Input/output error");
    EXPECT_EQ(ReadBytes(file), "2\r\n2\r\n2\r\n2\r\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

TEST_F(HighScoreFolder, RealSaveFailuresLeaveNoTemporary) {
    std::string error;
    // The folder does not exist: nothing can be created.
    EXPECT_FALSE(WriteHighScoreFile(folder + "/gone/highscore.ini", {1, 2, 3, 4}, error));
    EXPECT_EQ(error, "cannot create the temporary file: No such file or directory");

    // A folder sits where the file should be: the rename fails, the folder
    // and what is in it stay, the temporary goes.
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    WriteBytes(file + "/keep", "k");
    EXPECT_FALSE(WriteHighScoreFile(file, {1, 2, 3, 4}, error));
    EXPECT_EQ(error, std::string("cannot replace the file: ") + std::strerror(EISDIR));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
    EXPECT_EQ(ReadBytes(file + "/keep"), "k");
}

// As an ordinary user: a read-only folder does not stop root (the fault
// hook covers that path as well).
TEST_F(HighScoreFolder, ReadOnlyFolderKeepsTheOldFile) {
    RunAsOrdinaryUser([] {
        TTempDir own;
        const std::string file = own / "highscore.ini";
        WriteBytes(file, "5\r\n5\r\n5\r\n5\r\n");
        ASSERT_EQ(chmod(own.Path().c_str(), 0555), 0);
        std::string error;
        EXPECT_FALSE(WriteHighScoreFile(file, {6, 6, 6, 6}, error));
        EXPECT_EQ(error, "cannot create the temporary file: Permission denied");
        EXPECT_EQ(ReadBytes(file), "5\r\n5\r\n5\r\n5\r\n");
        EXPECT_EQ(Names(own.Path()), std::vector<std::string>{"highscore.ini"});
    });
}

TEST_F(HighScoreFolder, FullDiskKeepsTheOldFile) {
    const std::string disk = folder + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tiny tmpfs here: " << std::strerror(errno);
    // Unmounted on every way out, so the folder can be removed afterwards.
    struct TUnmount {
        std::string at;
        ~TUnmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string target = disk + "/highscore.ini";
    const std::string old = "8\r\n8\r\n8\r\n8\r\n";
    WriteBytes(target, old);
    // Fill every remaining byte.
    {
        int fd = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(512, 'x');
        while (write(fd, block.data(), block.size()) > 0) {}
        close(fd);
    }
    std::string error;
    const bool saved = WriteHighScoreFile(target, {9, 9, 9, 9}, error);
    const std::string after = ReadBytes(target);
    const std::vector<std::string> names = Names(disk);
    // Room again: the next save goes through.
    unlink((disk + "/filler").c_str());
    std::string errorWithRoom;
    const bool savedWithRoom = WriteHighScoreFile(target, {9, 9, 9, 9}, errorWithRoom);
    const std::string afterWithRoom = ReadBytes(target);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "cannot write the temporary file: No space left on device");
    EXPECT_EQ(after, old);
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "highscore.ini"}));
    EXPECT_TRUE(savedWithRoom) << errorWithRoom;
    EXPECT_EQ(afterWithRoom, "9\r\n9\r\n9\r\n9\r\n");
}

// --- Killed, signalled and concurrent saves ------------------------------------

// Every step of a save, in order.
constexpr TSaveStep kSaveSteps[] = {
    TSaveStep::Locked,  TSaveStep::Cleaned, TSaveStep::Created, TSaveStep::HalfWritten, TSaveStep::Written,
    TSaveStep::Synced,  TSaveStep::Closed,  TSaveStep::Renamed, TSaveStep::FolderSynced,
};

// What the child of ForkedSave does at its chosen step.
TSaveStep gStopAt = TSaveStep::Locked;
int gStopSignal = SIGKILL;

void SignalAtStep(TSaveStep step) {
    if (step == gStopAt) kill(getpid(), gStopSignal); // to the process: any thread may take it
}

// Forks a child that saves values to path and, at step, sends itself signal
// (SIGKILL: killed right there). With a helper thread alive, as the game has
// its sound thread. Returns the child's wait status; a child the signal did
// not end exits 0 once the save returned true, 1 otherwise.
int ForkedSave(const std::string& path, const TScores& values, TSaveStep step, int signal,
               TWriteFault fault = TWriteFault::None) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::thread helper([] { pause(); });
        helper.detach();
        gStopAt = step;
        gStopSignal = signal;
        SetWriteFaultForTesting(fault);
        SetSaveStepHookForTesting(SignalAtStep);
        std::string error;
        const bool saved = WriteHighScoreFile(path, values, error);
        // A signal the helper thread took during the save acts as soon as
        // that thread runs; give it the time a loaded machine may need.
        usleep(100 * 1000);
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool SignalledBy(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// After a kill at every step (with and without an old file), the file is
// always old or new and whole; the next save leaves exactly the one file.
TEST_F(HighScoreFolder, KilledAtEveryStepTheFileIsWholeAndTheNextSaveCleansUp) {
    const std::string old = "500\r\n700\r\n900\r\n1100\r\n";
    const TScores values{16, 700, 900, 1100};
    const std::string saved = FormatHighScores(values);
    for (bool hasOld : {true, false}) {
        for (TSaveStep step : kSaveSteps) {
            const std::string what = std::string(hasOld ? "old file, " : "no old file, ") + "killed after step " +
                                     std::to_string(int(step));
            unlink(file.c_str());
            if (hasOld) WriteBytes(file, old);
            EXPECT_TRUE(SignalledBy(ForkedSave(file, values, step, SIGKILL), SIGKILL)) << what;
            const bool replaced = step >= TSaveStep::Renamed;
            EXPECT_EQ(ReadBytes(file), replaced ? saved : hasOld ? old : "<missing>") << what;
            for (const std::string& name : Names(folder))
                EXPECT_TRUE(name == "highscore.ini" || name == "highscore.ini.tmp") << what << ": left " << name;
        }
    }
    // One kill left a temporary behind; the next save cleans it up.
    WriteBytes(file, old);
    ASSERT_TRUE(SignalledBy(ForkedSave(file, values, TSaveStep::Written, SIGKILL), SIGKILL));
    ASSERT_EQ(Names(folder), (std::vector<std::string>{"highscore.ini", "highscore.ini.tmp"}));
    std::string error;
    ASSERT_TRUE(WriteHighScoreFile(file, {1, 2, 3, 4}, error)) << error;
    EXPECT_EQ(ReadBytes(file), "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

// A child saving in a loop, killed at random moments: 40 kills, then one
// save, and only highscore.ini is left, holding one of the saves whole.
TEST_F(HighScoreFolder, KilledAtRandomMomentsTheFileIsWholeAndOnlyOneStays) {
    const std::string old = "1\r\n1\r\n1\r\n1\r\n";
    const TScores a{2, 2, 2, 2}, b{-33333, 44444444, 5, 666666};
    std::mt19937 random(12);
    for (int kill = 0; kill < 40; ++kill) {
        WriteBytes(file, old);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            std::string error;
            for (int k = 0;; ++k) WriteHighScoreFile(file, k % 2 ? a : b, error);
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string now = ReadBytes(file);
        EXPECT_TRUE(now == old || now == FormatHighScores(a) || now == FormatHighScores(b))
            << "kill " << kill << " left '" << now << "'";
        for (const std::string& name : Names(folder))
            EXPECT_TRUE(name == "highscore.ini" || name == "highscore.ini.tmp") << "kill " << kill << ": " << name;
    }
    std::string error;
    ASSERT_TRUE(WriteHighScoreFile(file, a, error)) << error;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

// TERM, INT and HUP at every step wait for the save to end whole, then end
// the process as they normally do; the new file is in place, no temporary.
// When the save itself fails, the old file stays and the signal still acts.
TEST_F(HighScoreFolder, TerminationSignalsWaitUntilTheSaveIsWhole) {
    const std::string old = "3\r\n1\r\n4\r\n1\r\n";
    const TScores values{5, 9, 2, 6};
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (TSaveStep step : kSaveSteps) {
            const std::string what = std::string(strsignal(signal)) + " after step " + std::to_string(int(step));
            WriteBytes(file, old);
            const int status = ForkedSave(file, values, step, signal);
            EXPECT_TRUE(SignalledBy(status, signal)) << what << ": wait status " << status;
            EXPECT_EQ(ReadBytes(file), FormatHighScores(values)) << what;
            EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"}) << what;
        }
        WriteBytes(file, old);
        const int status = ForkedSave(file, values, TSaveStep::HalfWritten, signal, TWriteFault::Write);
        EXPECT_TRUE(SignalledBy(status, signal)) << "failed save: wait status " << status;
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
    }
    // The handlers the process had are back afterwards, and get the signal.
    static volatile sig_atomic_t seen = 0;
    struct sigaction mine {}, previous {};
    mine.sa_handler = [](int s) { seen = s; };
    ASSERT_EQ(sigaction(SIGHUP, &mine, &previous), 0);
    gStopAt = TSaveStep::Written;
    gStopSignal = SIGHUP;
    SetSaveStepHookForTesting(SignalAtStep);
    std::string error;
    const bool saved = WriteHighScoreFile(file, values, error);
    SetSaveStepHookForTesting(nullptr);
    struct sigaction after {};
    sigaction(SIGHUP, &previous, &after);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(seen, SIGHUP);
    EXPECT_EQ(after.sa_handler, mine.sa_handler);
}

// A save of the same folder by another process waits for it: the child
// holds the save at its written step until the parent's save had a chance
// to run, and both end whole, the later one last.
TEST_F(HighScoreFolder, TwoProcessesSavingTakeTurns) {
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        static int readyFd, goFd;
        readyFd = ready[1];
        goFd = go[0];
        SetSaveStepHookForTesting([](TSaveStep step) {
            if (step != TSaveStep::Written) return;
            char c = 'r';
            if (write(readyFd, &c, 1) != 1 || read(goFd, &c, 1) != 1) _exit(3);
        });
        std::string error;
        _exit(WriteHighScoreFile(file, {1, 1, 1, 1}, error) ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::thread release([&] {
        usleep(100 * 1000);
        const char go1 = 'g';
        EXPECT_EQ(write(go[1], &go1, 1), 1);
    });
    std::string error;
    const bool saved = WriteHighScoreFile(file, {2, 2, 2, 2}, error); // waits for the child's lock
    release.join();
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(ReadBytes(file), "2\r\n2\r\n2\r\n2\r\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

// Temporaries named "<file>.tmp-<pid>" by earlier versions are removed by a
// save once their process is gone; one of a running process is left alone.
TEST_F(HighScoreFolder, OldStyleTemporariesOfEndedProcessesAreRemoved) {
    std::fflush(nullptr);
    const pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string live = "highscore.ini.tmp-" + std::to_string(running);
    for (const std::string& name : {"highscore.ini.tmp-" + std::to_string(ended), live,
                                    std::string("highscore.ini.tmp-") + std::to_string(getpid()),
                                    std::string("highscore.ini.tmp")})
        WriteBytes(folder + "/" + name, "half");
    WriteBytes(folder + "/other.ini.tmp-1", "not ours");
    std::string error;
    const bool saved = WriteHighScoreFile(file, {1, 2, 3, 4}, error);
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"highscore.ini", live, "other.ini.tmp-1"}));
}

// --- Links and permission bits -----------------------------------------------

// A save through links replaces the final target beside itself, atomically,
// and leaves every link a link; the old permission bits stay.
TEST_F(HighScoreFolder, SavingThroughLinksReplacesTheTargetAndKeepsTheLinks) {
    struct TCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link -> what it says
        std::string target;                                     // the file that holds the scores
        bool targetExists;
        mode_t mode;
    };
    const TCase cases[] = {
        {"relative link into a sub-folder", {{"highscore.ini", "keep/scores.ini"}}, "keep/scores.ini", true, 0600},
        {"absolute link", {{"highscore.ini", folder + "/keep/scores.ini"}}, "keep/scores.ini", true, 0640},
        {"chain of two links",
         {{"highscore.ini", "keep/link2"}, {"keep/link2", "../store/scores.ini"}},
         "store/scores.ini",
         true,
         0604},
        {"dangling link: the first win creates the target", {{"highscore.ini", "keep/new.ini"}}, "keep/new.ini", false,
         0},
    };
    for (const TCase& c : cases) {
        std::error_code ignored;
        for (const char* sub : {"keep", "store"}) {
            std::filesystem::remove_all(folder + "/" + sub, ignored);
            ASSERT_EQ(mkdir((folder + "/" + sub).c_str(), 0755), 0);
        }
        unlink(file.c_str());
        for (const auto& [link, to] : c.links) ASSERT_EQ(symlink(to.c_str(), (folder + "/" + link).c_str()), 0);
        const std::string target = folder + "/" + c.target;
        if (c.targetExists) {
            WriteBytes(target, "1\n2\n3\n4\n");
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        }
        TScores read{};
        std::string error;
        ASSERT_EQ(ReadHighScoreFile(file, read, error), c.targetExists) << c.name;
        ASSERT_TRUE(WriteHighScoreFile(file, {9, 8, 7, 6}, error)) << c.name << ": " << error;

        EXPECT_EQ(ReadBytes(target), "9\r\n8\r\n7\r\n6\r\n") << c.name;
        for (const auto& [link, to] : c.links) {
            std::error_code ec;
            EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + link, ec)) << c.name << ": " << link;
            EXPECT_EQ(std::filesystem::read_symlink(folder + "/" + link, ec).string(), to) << c.name;
        }
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        if (c.targetExists) {
            EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
        }
        for (const char* sub : {"", "/keep", "/store"})
            for (const std::string& name : Names(folder + sub))
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.name << ": left " << sub << "/" << name;
    }
}

TEST_F(HighScoreFolder, LinkLoopIsRefusedAndChangesNothing) {
    ASSERT_EQ(symlink("loop-b", file.c_str()), 0);
    ASSERT_EQ(symlink("highscore.ini", (folder + "/loop-b").c_str()), 0);
    TScores read{1, 1, 1, 1};
    std::string error;
    EXPECT_FALSE(ReadHighScoreFile(file, read, error));
    EXPECT_EQ(error, std::strerror(ELOOP));
    EXPECT_FALSE(WriteHighScoreFile(file, {9, 9, 9, 9}, error));
    EXPECT_EQ(error, std::string("cannot follow the link: ") + std::strerror(ELOOP));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"highscore.ini", "loop-b"}));
}

TEST_F(HighScoreFolder, SavedFileKeepsTheOldPermissionBitsAndANewOneFollowsTheUmask) {
    for (mode_t mode : {0600, 0640, 0444, 0664}) {
        WriteBytes(file, "1\n");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(WriteHighScoreFile(file, {2, 2, 2, 2}, error)) << error;
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    unlink(file.c_str());
    const mode_t mask = umask(027);
    std::string error;
    const bool saved = WriteHighScoreFile(file, {3, 3, 3, 3}, error);
    umask(mask);
    ASSERT_TRUE(saved) << error;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// --- The game's entry points, in the folder the game runs from -------------

class GameFolder : public HighScoreFolder {
protected:
    void SetUp() override {
        HighScoreFolder::SetUp();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
        HighScoreFolder::TearDown();
    }
    std::string previous;
    TGame game;
};

TEST_F(GameFolder, MissingFileIsAQuietFirstRun) {
    game.highScores = {1, 2, 3, 4};
    testing::internal::CaptureStderr();
    LoadHighScores(game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(game.highScores, (TScores{0, 0, 0, 0}));
}

TEST_F(GameFolder, BrokenFileIsReportedOnce) {
    game.highScores = {1, 2, 3, 4};
    ASSERT_EQ(mkdir("highscore.ini", 0755), 0);
    testing::internal::CaptureStderr();
    LoadHighScores(game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("zep: highscore.ini: ") + std::strerror(EISDIR) + "; starting with no best scores\n");
    EXPECT_EQ(game.highScores, (TScores{0, 0, 0, 0}));
}

TEST_F(GameFolder, LoadThenSaveRewritesLineBreaksAsCrLf) {
    WriteBytes("highscore.ini", "12\n0\n7\n0\n");
    testing::internal::CaptureStderr();
    LoadHighScores(game);
    EXPECT_EQ(game.highScores, (TScores{12, 0, 7, 0}));
    SaveHighScores(game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadBytes("highscore.ini"), std::string("\x31\x32\x0D\x0A\x30\x0D\x0A\x37\x0D\x0A\x30\x0D\x0A", 13));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"highscore.ini"});
}

TEST_F(GameFolder, FailedSaveIsReportedAndTheScoresStay) {
    WriteBytes("highscore.ini", "1\r\n1\r\n1\r\n1\r\n");
    game.highScores = {40, 30, 20, 10};
    SetWriteFaultForTesting(TWriteFault::Write);
    testing::internal::CaptureStderr();
    SaveHighScores(game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zep: highscore.ini: cannot save best scores: cannot write the temporary file: No space left on device\n");
    EXPECT_EQ(game.highScores, (TScores{40, 30, 20, 10}));
    EXPECT_EQ(ReadBytes("highscore.ini"), "1\r\n1\r\n1\r\n1\r\n");
}

// The bests 500, 700, 900, 1100 in a file the game cannot read: a win
// (EASY 16) must not put its zeros over them. One line at start-up, one at
// the first win naming the file and the reason, nothing at the next win.
// afterwards: the file's bytes once makeReadable has run ("" when it is no
// file to read, which the caller checks).
static void ExpectUnreadableFileKept(const std::string& reason, const std::string& afterwards,
                              const std::function<void()>& makeReadable) {
    TGame game;
    testing::internal::CaptureStderr();
    LoadHighScores(game);
    EXPECT_EQ(game.highScores, (TScores{0, 0, 0, 0}));
    game.highScores[0] = 16;
    SaveHighScores(game);
    game.highScores[0] = 17;
    SaveHighScores(game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zep: highscore.ini: " + reason + "; starting with no best scores\n" +
                  "zep: highscore.ini: best scores not saved: the file could not be read at start-up (" + reason +
                  "); this run's scores are kept until the game ends\n");
    EXPECT_EQ(game.highScores, (TScores{17, 0, 0, 0})) << "the win is kept in memory";
    makeReadable();
    if (!afterwards.empty()) {
        EXPECT_EQ(ReadBytes("highscore.ini"), afterwards);
    }
    const std::vector<std::string> names = Names(".");
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find(".tmp") != std::string::npos; }),
              0);
}

TEST_F(GameFolder, AFileThatCouldNotBeReadIsNeverOverwritten) {
    const std::string bests = "500\r\n700\r\n900\r\n1100\r\n";
    // A folder in its place, with the bests inside.
    ASSERT_EQ(mkdir("highscore.ini", 0755), 0);
    WriteBytes("highscore.ini/keep", bests);
    ExpectUnreadableFileKept(std::strerror(EISDIR), "", [] {});
    EXPECT_EQ(ReadBytes("highscore.ini/keep"), bests);
    std::filesystem::remove_all("highscore.ini");

    // A named pipe, and a loop of links.
    ASSERT_EQ(mkfifo("highscore.ini", 0644), 0);
    ExpectUnreadableFileKept("not a regular file", "", [] {});
    struct stat info {};
    EXPECT_TRUE(lstat("highscore.ini", &info) == 0 && S_ISFIFO(info.st_mode));
    unlink("highscore.ini");
    ASSERT_EQ(symlink("highscore.ini", "highscore.ini"), 0);
    ExpectUnreadableFileKept(std::strerror(ELOOP), "", [] {});
    EXPECT_TRUE(lstat("highscore.ini", &info) == 0 && S_ISLNK(info.st_mode));
    unlink("highscore.ini");

    // No permission to read it: as an ordinary user, in a folder of its own.
    RunAsOrdinaryUser([&] {
        TTempDir own;
        ASSERT_EQ(chdir(own.Path().c_str()), 0);
        WriteBytes("highscore.ini", bests);
        ASSERT_EQ(chmod("highscore.ini", 0), 0);
        ExpectUnreadableFileKept(std::strerror(EACCES), bests, [] { chmod("highscore.ini", 0600); });
        ASSERT_EQ(chdir("/"), 0);
    });
}

TEST_F(GameFolder, AMissingFileIsCreatedAndAReadableOneRewrittenAtEveryWin) {
    TGame game;
    LoadHighScores(game);
    testing::internal::CaptureStderr();
    RecordWin(game, 0, 3);
    SaveHighScores(game);
    EXPECT_EQ(ReadBytes("highscore.ini"), "3\r\n0\r\n0\r\n0\r\n");
    RecordWin(game, 1, 4);
    SaveHighScores(game);
    EXPECT_EQ(ReadBytes("highscore.ini"), "3\r\n4\r\n0\r\n0\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
