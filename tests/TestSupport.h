// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Helpers shared by the tests: temporary folders, a copy of the built game's
// assets, and a game brought up on the headless platform.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/Game.h"
#include "game/StartUp.h"
#include "platform/sdl/HeadlessPlatform.h"

// A fresh folder under /tmp, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zep-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A readable test name for row N of a table of cases: "N_" and the case's
// description with every run of other characters than letters and digits
// made one '_' ("3_edge_y_64_NORMAL_wins_over_EASY"). The row number keeps
// names unique.
inline std::string CaseName(size_t index, const std::string& what) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (const char ch : what) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            if (gap) name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// Runs body in a forked child as an ordinary user (nobody, 65534) when the
// tests run as root, who reads and writes any file whatever its permission
// bits, so that permission cases test what a player meets. body makes its
// own files (as that user); a failed expectation in it fails the test.
inline void RunAsOrdinaryUser(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
            std::fprintf(stderr, "cannot become the user nobody\n");
            _exit(2);
        }
        body();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as an ordinary user failed (wait status " << status << ")";
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies the images and music the build made into folder.
inline void CopyGameAssets(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(ZEP_BUILD_DIR) / "Images", fs::path(folder) / "Images", fs::copy_options::recursive);
    fs::copy_file(fs::path(ZEP_BUILD_DIR) / "main.ogg", fs::path(folder) / "main.ogg");
}

// A game started on the headless platform in its own copy of the game folder.
struct THeadlessGame {
    TTempDir dir;
    THeadlessPlatform platform;
    std::unique_ptr<TGame> game = std::make_unique<TGame>();
    std::string error;

    explicit THeadlessGame(const std::string& highScores = "") {
        CopyGameAssets(dir.Path());
        if (!highScores.empty()) WriteFileBytes(dir / "highscore.ini", highScores);
        started = StartUp(*game, platform, dir.Path(), error);
    }
    bool started = false;

    // One pass of the frame loop.
    void Frame() { RunFrame(*game, platform); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) Frame();
    }
};
