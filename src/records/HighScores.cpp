// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "records/HighScores.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/Game.h"
#include "platform/Files.h"

namespace {

// Set by tests to play a system-wide install as root; see the header.
bool gFolderReportedUnwritable = false;

// Number of lines (modes) in the file.
constexpr size_t kModeCount = 4;

// Reads one line's integer a byte at a time, so the file reader never has to
// keep a line: feed every byte of the line, then take Value().
struct TLineNumberParser {
    enum class TStage {
        Blank,  // skipping leading white space
        Sign,   // after the optional sign: a base marker or the first digit
        Digits, // inside the digits (base is fixed, at least one seen or not)
        Done,   // stopped: later bytes change nothing
    };
    TStage stage = TStage::Blank;
    uint32_t base = 10;
    uint32_t value = 0;   // wraps modulo 2^32, as the file format wants
    bool negative = false;

    // White space skipped before the number.
    static bool IsBlank(unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // The digit value of c in base, or -1 when c is not one of its digits.
    static int DigitOf(unsigned char c, uint32_t base) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        return (d >= 0 && static_cast<uint32_t>(d) < base) ? d : -1;
    }

    // Takes the next byte of the line.
    void Feed(unsigned char c) {
        switch (stage) {
        case TStage::Blank:
            if (IsBlank(c)) return;
            stage = TStage::Sign;
            if (c == '+' || c == '-') {
                negative = (c == '-');
                return;
            }
            [[fallthrough]];
        case TStage::Sign:
            stage = TStage::Digits;
            if (c == '%') {
                base = 2;
                return;
            }
            if (c == '$') {
                base = 16;
                return;
            }
            [[fallthrough]];
        case TStage::Digits: {
            int d = DigitOf(c, base);
            if (d < 0) {
                stage = TStage::Done;
                return;
            }
            value = value * base + static_cast<uint32_t>(d);
            return;
        }
        case TStage::Done:
            return;
        }
    }

    // The line's integer; 0 when no digit came (value never moved from 0).
    int32_t Value() const {
        uint32_t v = negative ? 0u - value : value;
        return static_cast<int32_t>(v);
    }
};

// Splits the file's bytes into its first four lines as they stream by.
struct TScoreFileParser {
    std::array<int32_t, kModeCount> values{};
    size_t line = 0; // index of the line being read; kModeCount once all are in
    TLineNumberParser number;

    // Takes one chunk of the file; false once the fourth line has ended.
    bool Feed(std::string_view chunk) {
        for (char ch : chunk) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (c == '\r') continue; // dropped wherever it stands
            if (c == '\n' || c == '\0') {
                EndLine();
                if (line == kModeCount) return false;
                continue;
            }
            number.Feed(c);
        }
        return true;
    }

    // Closes the current line (at LF, NUL or the end of the file).
    void EndLine() {
        if (line < kModeCount) values[line++] = number.Value();
        number = TLineNumberParser{};
    }
};

} // namespace

int32_t ParseScoreLine(std::string_view line) {
    TLineNumberParser number;
    for (char c : line) number.Feed(static_cast<unsigned char>(c));
    return number.Value();
}

// Shared by ReadHighScoreFile and LoadHighScores, which must tell a missing
// file (normal on the first run) from a broken one.
static bool ReadScores(const std::string& path, std::array<int32_t, 4>& out, std::string& error,
                       int& errorCode) {
    out = {};
    TScoreFileParser parser;
    bool ok = ReadFileInChunks(
        path, [&parser](std::string_view chunk) { return parser.Feed(chunk); }, error, errorCode,
        kHighScoreReadLimit);
    if (!ok) return false;
    // The end of the file (or of the bytes read) ends the line in progress;
    // any lines still missing stay 0.
    if (parser.line < kModeCount) parser.EndLine();
    out = parser.values;
    return true;
}

bool ReadHighScoreFile(const std::string& path, std::array<int32_t, 4>& out, std::string& error) {
    int errorCode = 0;
    return ReadScores(path, out, error, errorCode);
}

std::string FormatHighScores(const std::array<int32_t, 4>& values) {
    std::string bytes;
    for (int32_t v : values) {
        bytes += std::to_string(v);
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteHighScoreFile(const std::string& path, const std::array<int32_t, 4>& values, std::string& error) {
    return WriteFileAtomically(path, FormatHighScores(values), error);
}

std::string PickHighScorePath(const TScorePlace& place, TScoreUse use) {
    if (place.folderWritable) return kHighScoreFileName;
    if (place.perUserFolder.empty()) return kHighScoreFileName;
    const std::string perUser = place.perUserFolder + "/" + kHighScoreFileName;
    if (use == TScoreUse::Load && !place.perUserFileExists) return kHighScoreFileName;
    return perUser;
}

TScorePlace ObserveScorePlace() {
    TScorePlace place;
    place.folderWritable = !gFolderReportedUnwritable && FolderTakesNewFiles(".");
    place.perUserFolder = PerUserDataFolder();
    place.perUserFileExists =
        !place.perUserFolder.empty() && PathMayExist(place.perUserFolder + "/" + kHighScoreFileName);
    return place;
}

void ReportFolderUnwritableForTesting(bool unwritable) {
    gFolderReportedUnwritable = unwritable;
}

bool MakeParentFolders(const std::string& path, std::string& error) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0) return true; // the current folder or "/"
    return MakeFolders(path.substr(0, last), error);
}

void LoadHighScores(TGame& game) {
    const std::string path = PickHighScorePath(ObserveScorePlace(), TScoreUse::Load);
    std::string error;
    int errorCode = 0;
    game.unreadableScoreFile.clear();
    game.unreadableScoreReason.clear();
    game.unsavedScoresTold = false;
    if (ReadScores(path, game.highScores, error, errorCode) || errorCode == ENOENT) return;
    std::fprintf(stderr, "zep: %s: %s; starting with no best scores\n", path.c_str(), error.c_str());
    game.unreadableScoreFile = path;
    game.unreadableScoreReason = error;
}

void RecordWin(TGame& game, int mode, int32_t score) {
    if (score > game.highScores[mode]) game.highScores[mode] = score;
    std::optional<int32_t>& win = game.unsavedWins[mode];
    if (!win || score > *win) win = score;
}

// The pending save is over, one way or another: the termination signals
// take their normal effect again (one that came meanwhile acts now).
static void EndPendingSave(TGame& game) {
    game.scoreSavePending = false;
    ReleaseTerminationSignals();
}

// Leaves a file alone whose content cannot be known, saying so once a run.
static void LeaveUnreadableFile(TGame& game, const std::string& path, const std::string& reason, const char* when) {
    if (!game.unsavedScoresTold)
        std::fprintf(stderr,
                     "zep: %s: best scores not saved: the file %s (%s); this run's scores are kept until the game "
                     "ends\n",
                     path.c_str(), when, reason.c_str());
    game.unsavedScoresTold = true;
    game.unreadableScoreFile = path;
    game.unreadableScoreReason = reason;
}

void SaveHighScores(TGame& game, uint32_t waitMilliseconds) {
    const std::string path = PickHighScorePath(ObserveScorePlace(), TScoreUse::Save);
    if (!game.unreadableScoreFile.empty() && path == game.unreadableScoreFile) {
        LeaveUnreadableFile(game, path, game.unreadableScoreReason, "could not be read at start-up");
        EndPendingSave(game);
        return;
    }
    std::string error;
    if (!MakeParentFolders(path, error)) {
        std::fprintf(stderr, "zep: %s: cannot save best scores: %s\n", path.c_str(), error.c_str());
        EndPendingSave(game);
        return;
    }

    // Runs under the folder's lock: the file as it is now, with the wins raised in it.
    std::array<int32_t, 4> merged{};
    std::string unreadable;
    const auto merge = [&](std::string& bytes, std::string& why) {
        int code = 0;
        std::string readError;
        if (!ReadScores(path, merged, readError, code)) {
            if (code != ENOENT) {
                unreadable = why = readError;
                return false;
            }
            merged = game.highScores; // gone meanwhile, or never made: this run's bests
        }
        for (size_t k = 0; k < kModeCount; ++k)
            if (game.unsavedWins[k] && *game.unsavedWins[k] > merged[k]) merged[k] = *game.unsavedWins[k];
        bytes = FormatHighScores(merged);
        return true;
    };
    // Held from before the try, so that no signal slips in between a busy
    // try and the game's noting that a save is pending.
    HoldTerminationSignals();
    switch (ReplaceFileInTurn(path, merge, waitMilliseconds, error)) {
    case TReplaceOutcome::Busy:
        if (waitMilliseconds == 0) {
            game.scoreSavePending = true; // tried again later; a signal meanwhile waits for it
            return;
        }
        break; // said below
    case TReplaceOutcome::Replaced:
    case TReplaceOutcome::Unsynced:
        game.highScores = merged;
        game.unsavedWins = {};
        if (error.empty()) {
            EndPendingSave(game);
            return;
        }
        break;
    case TReplaceOutcome::Failed:
        if (!unreadable.empty()) {
            LeaveUnreadableFile(game, path, unreadable, "cannot be read any more");
            EndPendingSave(game);
            return;
        }
        break;
    }
    std::fprintf(stderr, "zep: %s: cannot save best scores: %s\n", path.c_str(), error.c_str());
    EndPendingSave(game);
}

void KeepSavingHighScores(TGame& game, uint32_t now) {
    if (!game.scoreSavePending) return;
    if (HeldTerminationSignal() != 0) {
        FinishSavingHighScores(game);
        return;
    }
    if (now - game.scoreSaveTriedAt < kScoreSaveRetryMilliseconds) return;
    game.scoreSaveTriedAt = now;
    SaveHighScores(game);
}

void FinishSavingHighScores(TGame& game) {
    if (game.scoreSavePending) SaveHighScores(game, kScoreSaveFinalWaitMilliseconds);
    EndPendingSave(game);
}
