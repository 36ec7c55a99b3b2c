// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// One score file, several processes: a win keeps what other copies of the
// game (or a restored backup, or a hand edit) put in the file during the
// game; a folder locked by another process never holds the frames up, the
// win lands once the lock is free and at the latest when the game ends (EXIT
// or a termination signal, which then ends it after the save).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "board/Iso.h"
#include "platform/Files.h"
#include "records/HighScores.h"

namespace {

using TScores = std::array<int32_t, 4>;

// Runs body in a forked child: another process working on the same folder.
// Returns the child's exit status (body's result: 0 for true), -1 when it
// did not exit normally.
int InAnotherProcess(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const bool ok = body();
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another process holding the folder's lock (the one every save of the
// folder takes) until Release.
class TFolderLockHolder {
public:
    explicit TFolderLockHolder(const std::string& folder) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'l' : 'x';
            if (write(ready[1], &c, 1) != 1) _exit(2);
            if (read(release_[0], &c, 1) < 0) _exit(2); // a byte, or the end of the pipe
            _exit(0);                                    // the lock goes with the process
        }
        close(ready[1]);
        close(release_[0]);
        char c = 0;
        held_ = read(ready[0], &c, 1) == 1 && c == 'l';
        close(ready[0]);
    }
    ~TFolderLockHolder() { Release(); }
    TFolderLockHolder(const TFolderLockHolder&) = delete;
    TFolderLockHolder& operator=(const TFolderLockHolder&) = delete;

    bool Held() const { return held_; }
    // Returns once the lock is free.
    void Release() {
        if (pid_ <= 0) return;
        const char c = 'r';
        if (write(release_[1], &c, 1) != 1) {}
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// The headless platform, able to act once at the first sleep (the result
// card's wait).
class TCardPlatform : public THeadlessPlatform {
public:
    std::function<void()> atFirstSleep;
    void Sleep(uint32_t milliseconds) override {
        if (atFirstSleep) {
            const std::function<void()> act = std::move(atFirstSleep);
            atFirstSleep = nullptr;
            act();
        }
        THeadlessPlatform::Sleep(milliseconds);
    }
};

// A game started in folder (which must hold the assets); the current folder
// is the game's from then on, as in the game.
struct TGameIn {
    TCardPlatform platform;
    std::unique_ptr<TGame> game = std::make_unique<TGame>();
    std::string error;
    bool started = false;
    explicit TGameIn(const std::string& folder) { started = StartUp(*game, platform, folder, error); }

    void Frame() { RunFrame(*game, platform); }

    // Plays a game of mode that is won in its first frame with score: the
    // figure starts on the goal.
    void Win(int mode, int32_t score) {
        TGame& g = *game;
        g.lastRow = g.lastCol = 2;
        g.tiles = {};
        g.marks = {};
        g.tiles[1][1] = kGoal;
        g.startX = int32_t(CellWorldX(1, 1));
        g.startY = int32_t(CellWorldY(1, 1)) + 16;
        g.camX = float(g.startX - g.screenWidth / 2);
        g.camY = float(g.startY - g.screenHeight / 2);
        g.velX = g.velY = 0;
        g.flash = 0;
        g.lives = 3;
        g.modeFlags = {0, 0, 0, 0};
        g.modeFlags[mode] = 1;
        g.score = score - 1; // the goal cell is the last to count
        g.screenMode = 1;
        Frame();
    }

    // The menu's EXIT.
    void Exit() {
        platform.MoveMouse(60, 560);
        platform.SetButton(true);
        Frame();
        platform.SetButton(false);
    }
};

std::string Scores(const TScores& values) { return FormatHighScores(values); }

// A folder holding the game's assets and, unless empty, highscore.ini; the
// tests run in it and leave it for / at the end (the game enters it).
class SharedScoreFile : public testing::Test {
protected:
    void SetUp() override {
        CopyGameAssets(dir.Path());
        file = dir / "highscore.ini";
    }
    void TearDown() override {
        SetSaveStepHookForTesting(nullptr);
        ASSERT_EQ(chdir("/"), 0);
    }
    // Names beside the score file that a save may leave: none is expected.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }
    TTempDir dir;
    std::string file;
};

// --- The file changed by another process during the game ---------------------

// Two copies of the game in one folder: each keeps the other's win.
TEST_F(SharedScoreFile, TwoGamesInOneFolderKeepEachOthersWins) {
    WriteFileBytes(file, "1\r\n2\r\n3\r\n4\r\n");
    TGameIn first(dir.Path());
    ASSERT_TRUE(first.started) << first.error;
    const int other = InAnotherProcess([&] {
        TGameIn second(dir.Path());
        if (!second.started) return false;
        second.Win(3, 30);
        return second.game->screenMode == 0 && ReadFileBytes(file) == Scores({1, 2, 3, 30});
    });
    ASSERT_EQ(other, 0) << "the other copy did not win EXPERT with 30";
    testing::internal::CaptureStderr();
    first.Win(0, 16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFileBytes(file), Scores({16, 2, 3, 30}));
    EXPECT_EQ(first.game->highScores, (TScores{16, 2, 3, 30})) << "the menu shows what the file holds";
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// What another process does to the file between the start and the win, and
// what the win then leaves in it and in the menu.
TEST_F(SharedScoreFile, AWinBuildsOnWhatTheFileHoldsByThen) {
    struct TCase {
        const char* what;
        std::string atStart;                      // the file at start-up ("" for none)
        std::function<bool(const std::string&)> meanwhile; // done to the file by another process
        int mode;
        int32_t score;
        TScores shown;      // the bests in the menu afterwards
        std::string after;  // the file afterwards
        std::string said;   // stderr
    };
    const auto saves = [](const TScores& values) {
        return [values](const std::string& path) {
            std::string error;
            return WriteHighScoreFile(path, values, error);
        };
    };
    const TCase cases[] = {
        {"another copy saved higher bests in every mode", "", saves({5000, 6000, 7000, 8000}), 0, 16,
         {5000, 6000, 7000, 8000}, Scores({5000, 6000, 7000, 8000}), ""},
        {"the won mode beats what another copy saved", "", saves({3, 6000, 7000, 8000}), 0, 16,
         {16, 6000, 7000, 8000}, Scores({16, 6000, 7000, 8000}), ""},
        {"a backup with lower bests was restored", Scores({100, 200, 300, 400}), saves({1, 2, 3, 4}), 1, 16,
         {1, 16, 3, 4}, Scores({1, 16, 3, 4}), ""},
        {"a hand edit in another format", Scores({100, 200, 300, 400}),
         [](const std::string& path) {
             WriteFileBytes(path, "  90\n$ff\n%101\n");
             return true;
         },
         2, 4, {90, 255, 5, 0}, Scores({90, 255, 5, 0}), ""},
        {"the file was deleted: this run's bests", Scores({100, 200, 300, 400}),
         [](const std::string& path) { return unlink(path.c_str()) == 0; }, 2, 500, {100, 200, 500, 400},
         Scores({100, 200, 500, 400}), ""},
        {"a folder took its place: left alone", Scores({100, 200, 300, 400}),
         [](const std::string& path) { return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0755) == 0; }, 2,
         500, {100, 200, 500, 400}, "<folder>",
         "zep: highscore.ini: best scores not saved: the file cannot be read any more (Is a directory); this run's "
         "scores are kept until the game ends\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove_all(file, ignored);
        if (!c.atStart.empty()) WriteFileBytes(file, c.atStart);
        TGameIn game(dir.Path());
        ASSERT_TRUE(game.started) << game.error;
        ASSERT_EQ(InAnotherProcess([&] { return c.meanwhile(file); }), 0);
        testing::internal::CaptureStderr();
        game.Win(c.mode, c.score);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(game.game->highScores, c.shown);
        if (c.after == "<folder>") {
            EXPECT_TRUE(std::filesystem::is_directory(file));
        } else {
            EXPECT_EQ(ReadFileBytes(file), c.after);
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        ASSERT_EQ(chdir("/"), 0);
    }
}

// --- The folder locked by another process ------------------------------------

// The win's save finds the lock taken: the frames go on (the card, the menu,
// another game), every one presented; once the lock is free the wins land
// within the retry's time, silently.
TEST_F(SharedScoreFile, ALockedFolderNeverHoldsTheFramesUpAndTheWinsLandOnceItIsFree) {
    for (const bool freedDuringTheCard : {true, false}) {
        SCOPED_TRACE(freedDuringTheCard ? "freed during the result card" : "freed on the menu, after another game");
        WriteFileBytes(file, Scores({1, 2, 3, 4}));
        TGameIn game(dir.Path());
        ASSERT_TRUE(game.started) << game.error;
        TFolderLockHolder holder(dir.Path());
        ASSERT_TRUE(holder.Held());
        // No frame ever waits for the lock: it is only tried.
        static int waits;
        waits = 0;
        SetSaveStepHookForTesting([](TSaveStep step) { waits += step == TSaveStep::Waiting; });
        testing::internal::CaptureStderr();
        if (freedDuringTheCard) game.platform.atFirstSleep = [&holder] { holder.Release(); };
        game.Win(0, 16);
        ASSERT_EQ(game.game->screenMode, 0) << "the game did not end";
        EXPECT_EQ(game.game->highScores, (TScores{16, 2, 3, 4})) << "the menu shows the win at once";
        if (freedDuringTheCard) {
            EXPECT_EQ(ReadFileBytes(file), Scores({16, 2, 3, 4})) << "saved before the card ended";
        } else {
            // Two seconds of menu, then another game, all with the lock taken.
            const uint64_t presents = game.platform.Presents();
            game.Frame();
            for (int frame = 1; frame < 120; ++frame) game.Frame();
            game.Win(1, 20);
            for (int frame = 0; frame < 60; ++frame) game.Frame();
            EXPECT_EQ(game.platform.Presents() - presents, 120u + 2 + 60) << "a frame was not presented";
            EXPECT_EQ(ReadFileBytes(file), Scores({1, 2, 3, 4})) << "written while locked?";
            EXPECT_EQ(game.game->highScores, (TScores{16, 20, 3, 4}));
            EXPECT_EQ(Temporaries(), std::vector<std::string>{});

            holder.Release();
            int frames = 0;
            while (frames < 60 && ReadFileBytes(file) == Scores({1, 2, 3, 4})) {
                game.Frame();
                ++frames;
            }
            // The retry comes every 100 ms: 6 frames of 1/60 s, one more for rounding.
            EXPECT_LE(frames, 7) << "the wins did not land once the lock was free";
            EXPECT_EQ(ReadFileBytes(file), Scores({16, 20, 3, 4}));
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(waits, 0) << "a frame waited for the lock";
        SetSaveStepHookForTesting(nullptr);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        ASSERT_EQ(chdir("/"), 0);
    }
}

// The lock freed by the hook when the last save at EXIT starts waiting.
TFolderLockHolder* gReleaseWhenWaiting = nullptr;

// At EXIT a win still waiting for the lock gets its last chance: it lands
// when the lock comes free during that wait; still locked after it, one line
// says so and the file is as it was.
TEST_F(SharedScoreFile, AtExitAPendingWinWaitsForTheLockABoundedTime) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed while EXIT waits" : "never freed");
        WriteFileBytes(file, Scores({1, 2, 3, 4}));
        TGameIn game(dir.Path());
        ASSERT_TRUE(game.started) << game.error;
        TFolderLockHolder holder(dir.Path());
        ASSERT_TRUE(holder.Held());
        testing::internal::CaptureStderr();
        game.Win(2, 16);
        for (int frame = 0; frame < 30; ++frame) game.Frame();
        ASSERT_EQ(ReadFileBytes(file), Scores({1, 2, 3, 4}));

        gReleaseWhenWaiting = freed ? &holder : nullptr;
        SetSaveStepHookForTesting([](TSaveStep step) {
            if (step == TSaveStep::Waiting && gReleaseWhenWaiting) gReleaseWhenWaiting->Release();
        });
        game.Exit();
        SetSaveStepHookForTesting(nullptr);
        EXPECT_FALSE(game.game->running);
        const std::string said = testing::internal::GetCapturedStderr();
        holder.Release();
        if (freed) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(ReadFileBytes(file), Scores({1, 2, 16, 4}));
        } else {
            EXPECT_EQ(said, "zep: highscore.ini: cannot save best scores: another process kept the folder locked\n");
            EXPECT_EQ(ReadFileBytes(file), Scores({1, 2, 3, 4}));
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        ASSERT_EQ(chdir("/"), 0);
    }
}

// The game as a process of its own, its win waiting for the lock another
// process holds, gets a termination signal: the game's last save waits for
// the lock (which the test then frees), the win lands, and the signal ends
// the process as it normally does.
TEST_F(SharedScoreFile, ATerminationSignalDuringTheWaitEndsTheGameAfterTheSave) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        WriteFileBytes(file, Scores({1, 2, 3, 4}));
        TFolderLockHolder holder(dir.Path());
        ASSERT_TRUE(holder.Held());
        int toTest[2];
        ASSERT_EQ(pipe(toTest), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(toTest[0]);
            static int report;
            report = toTest[1];
            SetSaveStepHookForTesting([](TSaveStep step) {
                const char c = 'w';
                if (step == TSaveStep::Waiting && write(report, &c, 1) != 1) _exit(4);
            });
            TGameIn game(dir.Path());
            if (!game.started) _exit(2);
            game.Win(0, 16);
            const char c = 'p';
            if (game.game->screenMode != 0 || write(report, &c, 1) != 1) _exit(3);
            for (int frame = 0; frame < 100000; ++frame) game.Frame(); // until the signal ends it
            _exit(5);
        }
        close(toTest[1]);
        char c = 0;
        const bool won = read(toTest[0], &c, 1) == 1 && c == 'p';
        kill(pid, signal);
        const bool waited = read(toTest[0], &c, 1) == 1 && c == 'w';
        holder.Release();
        int status = 0;
        waitpid(pid, &status, 0);
        close(toTest[0]);
        EXPECT_TRUE(won) << "the game did not win and go on";
        EXPECT_TRUE(waited) << "the signal did not lead to the last save";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
        EXPECT_EQ(ReadFileBytes(file), Scores({16, 2, 3, 4}));
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

} // namespace
