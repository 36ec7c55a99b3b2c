// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Finding the program's own folder: from /proc/self/exe, from the name it
// was started by where /proc is missing, and a message naming what failed
// when neither tells.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "TestSupport.h"
#include "platform/Process.h"

namespace {

// Each test runs in a fresh, empty current folder, whatever folder the tests
// were started from (the build folder holds a program called zep) and
// whatever an earlier test left as the current one (a game's folder, since
// removed); the folder it came from is the current one again afterwards,
// or / when that is gone.
class ProgramFolder : public testing::Test {
protected:
    void SetUp() override {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) previous = here;
        ASSERT_EQ(chdir(start.Path().c_str()), 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (previous.empty() || chdir(previous.c_str()) != 0) {
            ASSERT_EQ(chdir("/"), 0);
        }
    }
    TTempDir start; // the folder the program was "started from"
    std::string previous;
};

TEST_F(ProgramFolder, FromProcOrTheNameItWasStartedBy) {
    TTempDir dir;
    std::filesystem::create_directories(dir / "games/zep");
    WriteFileBytes(dir / "games/zep/zep", "");
    ASSERT_EQ(symlink((dir / "games/zep/zep").c_str(), (dir / "launcher").c_str()), 0);
    ASSERT_EQ(symlink("zep/zep", (dir / "games/relative-link").c_str()), 0);
    const std::string noProc = dir / "proc/self/exe"; // as if /proc were not mounted
    const std::string real = std::filesystem::canonical(dir / "games/zep").string();

    struct TCase {
        const char* what;
        std::string link;
        std::string execFn;
        bool hasExecFn;
        std::string folder;
        std::string error;
    };
    const TCase cases[] = {
        {"/proc says", "/proc/self/exe", "", false,
         std::filesystem::canonical("/proc/self/exe").parent_path().string(), ""},
        {"no /proc, started by an absolute path", noProc, dir / "games/zep/zep", true, real, ""},
        {"no /proc, started through a launcher link", noProc, dir / "launcher", true, real, ""},
        {"no /proc, a bare name not in the folder it was started from", noProc, "zep", true, "",
         "cannot find the program's own folder: " + noProc +
             ": No such file or directory (is /proc mounted?), and zep: No such file or directory"},
        {"no /proc, the program file gone since", noProc, dir / "gone/zep", true, "",
         "cannot find the program's own folder: " + noProc + ": No such file or directory (is /proc mounted?), and " +
             (dir / "gone/zep") + ": No such file or directory"},
        {"no /proc, no name", noProc, "", false, "",
         "cannot find the program's own folder: " + noProc +
             ": No such file or directory (is /proc mounted?), and the name the program was started by is not "
             "known"},
        {"a link that is no absolute path", dir / "games/relative-link", "", false, "",
         "cannot find the program's own folder: " + (dir / "games/relative-link") +
             ": not an absolute path, and the name the program was started by is not known"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = "stale";
        const std::string folder = ProgramFolderFrom(c.link, c.hasExecFn ? c.execFn.c_str() : nullptr, error);
        EXPECT_EQ(folder, c.folder) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST_F(ProgramFolder, ABareNameIsFoundInTheFolderItWasStartedFrom) {
    WriteFileBytes(start / "zep", "");
    std::string error;
    const std::string folder = ProgramFolderFrom(start / "no-proc/self/exe", "zep", error);
    EXPECT_EQ(folder, std::filesystem::canonical(start.Path()).string());
    EXPECT_EQ(error, "");
}

TEST_F(ProgramFolder, ThisProcessFindsItsOwn) {
    std::string error;
    EXPECT_EQ(::ProgramFolder(error), std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(error, "");
}

} // namespace
