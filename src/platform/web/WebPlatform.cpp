// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/SoundFile.h"
#include "platform/web/Page.h"
#include "platform/web/PageKeys.h"

namespace {

constexpr size_t kMaxMusicBytes = 64 * 1024 * 1024; // as the desktop game's loader allows

} // namespace

TWebPlatform::TWebPlatform() {
    // The page's canvas is the only window there is.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten");
}

bool TWebPlatform::OpenWindow(int width, int height, std::string& error) {
    if (!TSdlPlatform::OpenWindow(width, height, error)) return false;
    ListenToPageKeys(Window());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(Renderer(), &info) == 0) PageRenderer(info.name);
    return true;
}

void TWebPlatform::Close() {
    StopListeningToPageKeys();
    TSdlPlatform::Close();
}

void TWebPlatform::Present() {
    if (!Window()) return;
    if (holdUntil_ >= 0) {
        afterHold_ = Building();
        afterHoldDue_ = true;
    } else {
        picture_ = Building();
        pictureDue_ = true;
    }
    EndStepInput();
}

void TWebPlatform::HoldPicture(uint32_t milliseconds, uint32_t, const std::function<void()>&) {
    holdUntil_ = SteadyNanoseconds() + int64_t(milliseconds) * 1'000'000;
}

// The page's steady clock, set to the wall clock's milliseconds when first
// read: the page's own clock starts near 0 at every visit, and the game,
// seeding itself from its first reading, would deal the same boards again
// and again. After that it goes on steadily, whatever the wall clock does.
uint32_t TWebPlatform::Milliseconds() {
    const int64_t steady = SteadyNanoseconds() / 1'000'000;
    if (!clockSet_) {
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        clockOffset_ = int64_t(wall.tv_sec) * 1000 + wall.tv_nsec / 1'000'000 - steady;
        clockSet_ = true;
    }
    return uint32_t(steady + clockOffset_);
}

// The music is read now, so a missing or unreadable file stops the game as
// on the desktop; it is decoded once the first picture is on the screen.
bool TWebPlatform::StartMusic(const std::string& path, std::string& error) {
    return ReadWholeFile(path, kMaxMusicBytes, ogg_, error);
}

void TWebPlatform::RunSteps(std::function<bool()> step) {
    step_ = std::move(step);
    emscripten_set_main_loop_arg(&TWebPlatform::AnimationFrame, this, 0, EM_FALSE);
}

void TWebPlatform::AnimationFrame(void* self) { static_cast<TWebPlatform*>(self)->RunAnimationFrame(); }

void TWebPlatform::RunAnimationFrame() {
    const int64_t start = SteadyNanoseconds();
    const bool shownBefore = painted_;
    int steps = 0;
    if (holdUntil_ >= 0) {
        if (start >= holdUntil_) {
            // The hold is over: what was presented meanwhile shows now, and
            // the steps go on from here, with nothing to make up.
            holdUntil_ = -1;
            if (afterHoldDue_) {
                picture_.swap(afterHold_);
                pictureDue_ = true;
                afterHoldDue_ = false;
            }
            clock_.Restart(start);
        }
    } else {
        const int due = clock_.StepsDue(start);
        while (steps < due && holdUntil_ < 0) {
            ++steps;
            if (!step_()) {
                emscripten_cancel_main_loop();
                PageGameEnded();
                return;
            }
        }
    }
    bool painted = false;
    if (pictureDue_) {
        if (DrawPicture(picture_)) {
            ShowPicture(picture_);
            painted = true;
        }
        pictureDue_ = false;
        painted_ = painted_ || painted;
    }
    AfterFrame(shownBefore);
    PageFrameDone(steps, double(SteadyNanoseconds() - start) / 1e6, painted);
}

void TWebPlatform::AfterFrame(bool shownBefore) {
    PageKeepSaved();
    // Not before the first picture is on the screen: the browser shows it
    // only once the frame that drew it is done.
    if (!shownBefore) return;
    if (!ogg_.empty() && !musicDecoded_) {
        std::string error;
        musicDecoded_ = DecodeOgg(ogg_.data(), ogg_.size(), music_, error);
        if (!musicDecoded_) std::fprintf(stderr, "zep: main.ogg: %s; playing without music\n", error.c_str());
        ogg_ = {};
    }
    if (musicDecoded_ && !audioStarted_ && PageUserActivated()) {
        audioStarted_ = true;
        StartAudio();
    }
}
