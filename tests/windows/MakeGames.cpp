// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// zep-make-games GAMEDIR OUTDIR SEED GAMES: writes OUTDIR/games-SEED.in, an
// input script for zep-headless of GAMES games in a row, the board sizes
// taken in turn, and OUTDIR/games-SEED.args, the rest of the runner's
// command line (the seed and a shot of every result card and of every
// 1000th frame). The games are played here, on the headless platform
// without drawing, by a player who sees the whole board: it visits a few
// cells of its choice and then the goal, most of the time by a shortest way
// round the bombs, but each game has its own share of careless turns, so the
// games are long and fast, and end in wins and in deaths.
// It also holds H now and then, loses and regains the focus, and leaves a
// game that goes on too long with Escape. Replaying the script with the
// runner's --seed plays exactly these games; the Windows tests replay it
// with the Linux runner and the Windows one and compare what both make.
// GAMEDIR is a scratch copy of the game folder (a win writes its
// highscore.ini, as it will in the replays). Prints a summary line.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/StartUp.h"
#include "platform/sdl/HeadlessPlatform.h"

namespace {

// The game's rules and its choices, without the pixels: the runner draws,
// the player here only needs the state.
class TBlindPlatform : public THeadlessPlatform {
public:
    void DrawImage(TImageId, double, double) override {}
    void DrawText(double, double, const std::string&) override {}
    void FillRect(double, double, double, double) override {}
    void FillEllipse(double, double, double, double) override {}
    void Present() override { ++presentsInFrame; }
    void Clear() override {}
    int presentsInFrame = 0;
};

const char* KeyName(TKey key) {
    switch (key) {
    case TKey::W: return "W";
    case TKey::A: return "A";
    case TKey::S: return "S";
    case TKey::D: return "D";
    case TKey::H: return "H";
    default: return "ESC";
    }
}

// The steering keys and where each takes the figure: W column - 1, S column
// + 1, D row - 1, A row + 1.
struct TStep {
    TKey key;
    int dRow, dCol;
};
constexpr TStep kSteps[4] = {{TKey::W, 0, -1}, {TKey::S, 0, 1}, {TKey::D, -1, 0}, {TKey::A, 1, 0}};

class TPlayer {
public:
    TPlayer(uint64_t seed, TBlindPlatform& platform, std::string& script)
        : rng_(seed), platform_(platform), script_(script) {}

    // Decides and applies frame's events (from the state after the frame before).
    void Act(uint32_t frame, const TGame& game) {
        frame_ = frame;
        // Keys pressed for one frame go up the next.
        for (TKey key : pressed_) Event(std::string("up ") + KeyName(key), [&] { platform_.SetKey(key, false); });
        pressed_.clear();
        if (Chance(4000)) Event("blur", [&] { platform_.ChangeFocus(); });
        if (game.screenMode == 0) Menu(game);
        else Play(game);
    }

    int games = 0;

private:
    template <typename TApply>
    void Event(const std::string& what, TApply apply) {
        script_ += std::to_string(frame_) + " " + what + "\n";
        apply();
    }
    void Press(TKey key) {
        Event(std::string("down ") + KeyName(key), [&] { platform_.SetKey(key, true); });
        pressed_.push_back(key);
    }
    bool Chance(int oneIn) { return Uniform(1, oneIn) == 1; }
    int Uniform(int low, int high) { return low + int(rng_() % uint64_t(high - low + 1)); }

    // The menu: a pause, a click on the next board size, a click on START
    // GAME (above the strip it shares with EXIT).
    void Menu(const TGame&) {
        if (inGame_) {
            inGame_ = false;
            menuStep_ = 0;
            wait_ = Uniform(2, 40);
            if (holdingH_) {
                Event("up H", [&] { platform_.SetKey(TKey::H, false); });
                holdingH_ = false;
            }
        }
        if (wait_ > 0) {
            --wait_;
            return;
        }
        switch (menuStep_++) {
        case 0: {
            const int mode = games % 4;
            const int x = Uniform(5, 400), y = 64 * mode + Uniform(5, 58);
            Event("move " + std::to_string(x) + " " + std::to_string(y), [&] { platform_.MoveMouse(x, y); });
            Event("press", [&] { platform_.SetButton(true); });
            break;
        }
        case 1: Event("release", [&] { platform_.SetButton(false); }); break;
        case 2: {
            const int x = Uniform(5, 300), y = Uniform(484, 536);
            Event("move " + std::to_string(x) + " " + std::to_string(y), [&] { platform_.MoveMouse(x, y); });
            Event("press", [&] { platform_.SetButton(true); });
            // This frame starts the game.
            inGame_ = true;
            ++games;
            playFrames_ = 0;
            careless_ = std::array<int, 5>{2, 6, 12, 25, 60}[size_t(Uniform(0, 4))];
            lastRow_ = lastCol_ = -1;
            planned_ = false;
            wait_ = 0;
            break;
        }
        }
    }

    void Play(const TGame& game) {
        if (menuStep_ == 3) {
            Event("release", [&] { platform_.SetButton(false); });
            menuStep_ = 4;
        }
        ++playFrames_;
        // H now and then, held for a while.
        if (!holdingH_ && Chance(300)) {
            Event("down H", [&] { platform_.SetKey(TKey::H, true); });
            holdingH_ = true;
        } else if (holdingH_ && Chance(40)) {
            Event("up H", [&] { platform_.SetKey(TKey::H, false); });
            holdingH_ = false;
        }
        // A game that goes on too long is left for the menu.
        if (playFrames_ > 2400 + 40 * game.lastRow) {
            Press(TKey::Escape);
            return;
        }
        if (game.flash >= 0.1f) return; // the keys are locked after a death
        const int row = int(game.playerRow), col = int(game.playerCol);
        if (!planned_) {
            // The cells to visit on the way, anywhere on the board.
            planned_ = true;
            waypoints_.clear();
            for (int k = Uniform(0, 2 + game.lastRow / 8); k > 0; --k)
                waypoints_.push_back({Uniform(1, game.lastRow - 1), Uniform(1, game.lastCol - 1)});
        }
        while (!waypoints_.empty() && waypoints_.front() == std::pair<int, int>{row, col}) waypoints_.pop_front();
        const bool moved = row != lastRow_ || col != lastCol_;
        const bool still = game.velX == 0 && game.velY == 0;
        if (!moved && !still && Uniform(1, 100) > 2) return;
        lastRow_ = row;
        lastCol_ = col;
        // A careless turn, or the first step of a shortest safe way.
        const TStep* step = nullptr;
        if (Chance(careless_)) step = &kSteps[Uniform(0, 3)];
        else step = NextStep(game, row, col);
        if (step == nullptr && !waypoints_.empty()) {
            waypoints_.pop_front(); // out of reach: the next one, or the goal
            step = NextStep(game, row, col);
        }
        if (step == nullptr) step = &kSteps[Uniform(0, 3)];
        const bool same = (step->dCol != 0 && game.velX * float(step->dCol) > 0 && game.velY * float(step->dCol) > 0) ||
                          (step->dRow != 0 && game.velX * float(step->dRow) < 0 && game.velY * float(step->dRow) > 0);
        if (!same) Press(step->key);
    }

    // The first step of a shortest way to the next waypoint, or to the goal
    // once there is none, over cells that do not explode (no bomb, or one
    // that went off already) and, on the way to a waypoint, not over the
    // goal; nullptr when there is no such way.
    const TStep* NextStep(const TGame& game, int row, int col) {
        const int n = game.lastRow;
        const bool toGoal = waypoints_.empty();
        auto safe = [&](int r, int c) {
            if (r < 0 || c < 0 || r > n || c > n) return false;
            const int32_t tile = game.tiles[size_t(r)][size_t(c)];
            if (tile == kGoal) return toGoal;
            return tile != kBomb || game.marks[size_t(r)][size_t(c)] != kUnvisited;
        };
        auto reached = [&](int r, int c) {
            return toGoal ? game.tiles[size_t(r)][size_t(c)] == kGoal : std::pair<int, int>{r, c} == waypoints_.front();
        };
        std::vector<int> first(size_t((n + 1) * (n + 1)), -1);
        std::deque<std::pair<int, int>> queue;
        auto at = [&](int r, int c) { return size_t(r * (n + 1) + c); };
        // Off the board (the figure walking over an edge): no way from there.
        if (row < 0 || col < 0 || row > n || col > n) return nullptr;
        if (game.tiles[size_t(row)][size_t(col)] == kBomb && game.marks[size_t(row)][size_t(col)] == kUnvisited)
            return nullptr;
        first[at(row, col)] = 4; // the start itself
        queue.push_back({row, col});
        while (!queue.empty()) {
            const auto [r, c] = queue.front();
            queue.pop_front();
            if (reached(r, c)) return first[at(r, c)] == 4 ? nullptr : &kSteps[first[at(r, c)]];
            for (int k = 0; k < 4; ++k) {
                const int nr = r + kSteps[k].dRow, nc = c + kSteps[k].dCol;
                if (!safe(nr, nc) || first[at(nr, nc)] >= 0) continue;
                first[at(nr, nc)] = first[at(r, c)] == 4 ? k : first[at(r, c)];
                queue.push_back({nr, nc});
            }
        }
        return nullptr;
    }

    std::mt19937_64 rng_;
    TBlindPlatform& platform_;
    std::string& script_;
    uint32_t frame_ = 0;
    std::vector<TKey> pressed_;
    bool inGame_ = true; // as if a game had just ended: the menu starts with a pause
    bool holdingH_ = false;
    bool planned_ = false;
    std::deque<std::pair<int, int>> waypoints_;
    int menuStep_ = 0, wait_ = 0, playFrames_ = 0, careless_ = 10;
    int lastRow_ = -1, lastCol_ = -1;
};

bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zep-make-games GAMEDIR OUTDIR SEED GAMES\n");
        return 2;
    }
    const std::string gameDir = argv[1], outDir = argv[2];
    const uint32_t seed = uint32_t(std::strtoul(argv[3], nullptr, 10));
    const int wanted = std::atoi(argv[4]);

    auto game = std::make_unique<TGame>();
    TBlindPlatform platform;
    platform.SetClock(seed);
    std::string error;
    if (!StartUp(*game, platform, gameDir, error)) {
        std::fprintf(stderr, "zep-make-games: %s\n", error.c_str());
        return 1;
    }
    std::string script = "# Made by zep-make-games " + std::to_string(seed) + " " + std::to_string(wanted) + "\n";
    std::string args = "--seed " + std::to_string(seed);
    TPlayer player(seed * 7919u + 1, platform, script);
    int wins = 0, deaths = 0, left = 0;
    std::array<int, 4> winsBySize{};
    uint32_t frame = 0;
    for (;; ++frame) {
        const int before = game->screenMode, gamesBefore = player.games;
        if (before == 0 && player.games == wanted) break; // the last game is over
        player.Act(frame, *game);
        (void)gamesBefore;
        const int32_t lives = game->lives;
        platform.presentsInFrame = 0;
        RunFrame(*game, platform);
        if (before == 1 && game->screenMode == 0) {
            // Two presents: the result card, then the frame's own picture.
            const bool won = platform.presentsInFrame == 2 && game->lives > 0;
            if (platform.presentsInFrame == 2) args += " --shot " + std::to_string(frame) + "/1:card-" + std::to_string(frame) + ".png";
            if (won) {
                ++wins;
                for (int k = 0; k < 4; ++k) winsBySize[size_t(k)] += game->modeFlags[size_t(k)];
            } else if (platform.presentsInFrame == 2) {
                ++deaths;
            } else {
                ++left;
            }
        }
        (void)lives;
        if (frame % 1000 == 999) args += " --shot " + std::to_string(frame) + ":frame-" + std::to_string(frame) + ".png";
    }
    args += " --frames " + std::to_string(frame + 1);
    const std::string base = outDir + "/games-" + std::to_string(seed);
    if (!WriteText(base + ".in", script) || !WriteText(base + ".args", args + "\n")) {
        std::fprintf(stderr, "zep-make-games: cannot write %s.in / .args\n", base.c_str());
        return 1;
    }
    std::printf("games-%u: %u frames, %d games: %d won (EASY %d, NORMAL %d, HARD %d, EXPERT %d), %d lost, %d left\n",
                seed, frame + 1, player.games, wins, winsBySize[0], winsBySize[1], winsBySize[2], winsBySize[3],
                deaths, left);
    return 0;
}
