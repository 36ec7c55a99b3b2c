// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The best score of each mode, kept between runs in "highscore.ini": four
// lines (EASY, NORMAL, HARD, EXPERT), one integer each. The file lives beside
// the program when its folder is writable (the build folder, a portable
// copy); a system-wide install keeps one per user in
// $XDG_DATA_HOME/zep/highscore.ini (default ~/.local/share/zep/).
//
// Reading is forgiving, so files edited by hand or written on other systems
// still load: a line ends at LF, NUL or the end of the file, CR bytes are
// dropped wherever they stand (a lone CR does not end a line), missing lines
// count as 0 and lines after the fourth are ignored, as is everything past
// the first 4 KiB. The game writes each value as plain decimal followed by
// CR LF, never over a file it could not read, and crash-safely (see
// WriteFileAtomically: links followed, mode kept, signals held off).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TGame;

// The integer of one line (pure): leading white space (space, tab, LF, VT,
// FF, CR) skipped; one optional '+' or '-'; then '%' for binary digits, '$'
// for hexadecimal (either case), else decimal; stops silently at the first
// byte that is not a digit of that base. No digit at all gives 0. The value
// wraps modulo 2^32 and is negated (wrapping) after a '-'.
// "12abc" -> 12, "$ff" -> 255, "%101" -> 5, "- 5" -> 0, "4294967297" -> 1.
int32_t ParseScoreLine(std::string_view line);

// Bytes read of the file at most. Four numbers with any padding a person
// would type fit many times over; a line longer than this cannot change a
// value in any way that matters (the value wraps modulo 2^32 anyway), so the
// file counts as ending here, and a 2 GB line costs nothing at start-up.
constexpr size_t kHighScoreReadLimit = 4096;

// Reads the first four lines of the file at path into out, as the format
// reads them from the file's first kHighScoreReadLimit bytes (the end of
// those bytes ends the file). Returns true on success. A missing,
// unreadable or non-regular file (or a folder) gives false, error = the
// reason (strerror text) and out all zeros.
bool ReadHighScoreFile(const std::string& path, std::array<int32_t, 4>& out, std::string& error);

// The exact bytes the game writes: each value in decimal (a '-' for
// negatives, no '+', no leading zeros) followed by CR LF.
std::string FormatHighScores(const std::array<int32_t, 4>& values);

// Saves values to path crash-safely (see WriteFileAtomically): on a failure
// before the file is replaced the old file stays byte for byte, no temporary
// is left behind, and it returns false with error = a short reason.
bool WriteHighScoreFile(const std::string& path, const std::array<int32_t, 4>& values, std::string& error);

// --- Where the file is ------------------------------------------------------

// The file beside the program; relative, since the game runs from the
// program's folder.
constexpr const char* kHighScoreFileName = "highscore.ini";

// Everything the choice of file depends on, gathered from the system by
// ObserveScorePlace so the choice itself stays a pure, table-tested function.
struct TScorePlace {
    bool folderWritable = true;     // the program's folder (the current one) takes new files
    std::string perUserFolder;      // this user's data folder of the game (PerUserDataFolder), "" for none
    bool perUserFileExists = false; // the per-user file is already there (only loading asks)
};

// Loading reads what an earlier run left; saving picks where this run's
// scores go. They differ only while no per-user file exists yet.
enum class TScoreUse { Load, Save };

// The file to use (pure). A writable program folder always keeps its own
// file, so a portable copy or the build folder never mixes with an install.
// An unwritable one saves to the per-user file and loads from it once it
// exists; before that (the first run of an install) the file beside the
// program is read, if any. With no usable per-user place, both fall back to
// the file beside the program (a save there then fails with a message).
std::string PickHighScorePath(const TScorePlace& place, TScoreUse use);

// The facts for PickHighScorePath, from this process and its system
// (FolderTakesNewFiles, PerUserDataFolder, PathMayExist in Files.h).
TScorePlace ObserveScorePlace();

// Test hook: as root every folder is writable, so tests that need a
// system-wide install make the folder read as unwritable instead. Stays until
// set back to false; never set in the game.
void ReportFolderUnwritableForTesting(bool unwritable);

// Creates the folders of path's parent that are missing, each private to the
// user (MakeFolders in Files.h); true when the parent is a folder afterwards,
// else false with error = "cannot create the folder <dir>: <reason>" (or
// "<dir> is not a folder").
bool MakeParentFolders(const std::string& path, std::string& error);

// --- The game's entry points -------------------------------------------------

// At start-up, from the program's folder: fills game.highScores from the file
// PickHighScorePath chooses for loading. Four zeros when the file is missing
// (silently: the first run) or cannot be read (one line on stderr naming the
// file used: "zep: <file>: <reason>; starting with no best scores"). A file
// that is there but cannot be read is noted in game.unreadableScoreFile, so
// that no save of this run replaces content it never saw.
void LoadHighScores(TGame& game);

// A win of score in mode (0 EASY .. 3 EXPERT): raises highScores[mode]
// when the win beats it, and keeps the win for the file (unsavedWins) until
// a save has written it. SaveHighScores should follow.
void RecordWin(TGame& game, int mode, int32_t score);

// How often a save that found the folder locked by another process is tried
// again while the game goes on.
constexpr uint32_t kScoreSaveRetryMilliseconds = 100;
// How long the last try, when the game ends, waits for that lock.
constexpr uint32_t kScoreSaveFinalWaitMilliseconds = 2000;

// After a win: writes the wins not yet saved into the file PickHighScorePath
// chooses for saving (creating the per-user folders first when that is the
// one). Under the folder's lock the file is read again, so that bests saved
// meanwhile by another copy of the game, a restored backup or a hand edit
// stay: what it holds then is written back with each mode won in this run
// raised to its win where the win beats it (a file missing by then counts
// as holding game.highScores), and game.highScores becomes those values.
//
// It waits at most waitMilliseconds for another process's lock (0: not at
// all, as the frame loop needs). Still locked, with no wait allowed: the
// save becomes pending (scoreSavePending; KeepSavingHighScores tries again)
// and the termination signals are held until it is done. Still locked after
// a wait: one line "zep: <file>: cannot save best scores: another process
// kept the folder locked", and the wins stay in memory.
//
// Other failures print one line on stderr "zep: <file>: cannot save best
// scores: <reason>" and carry on; the scores stay in memory (and the wins
// wait for the next save). A file that could not be read at start-up is not
// written: the first such win says once "zep: <file>: best scores not saved:
// the file could not be read at start-up (<reason>); this run's scores are
// kept until the game ends", later wins say nothing. A file that has become
// unreadable since is left alone the same way ("... the file cannot be read
// any more (<reason>) ...").
void SaveHighScores(TGame& game, uint32_t waitMilliseconds = 0);

// Once a frame, and through the result card's wait, with the platform's
// milliseconds: while a save is pending, a termination signal that came
// ends the game (FinishSavingHighScores, then the signal's normal effect);
// otherwise the save is tried again every kScoreSaveRetryMilliseconds.
void KeepSavingHighScores(TGame& game, uint32_t now);

// When the game ends (EXIT, or a held termination signal): a save still
// pending is tried a last time, waiting up to kScoreSaveFinalWaitMilliseconds
// for the lock; then the termination signals are given back (one that came
// meanwhile ends the process as it would have).
void FinishSavingHighScores(TGame& game);
