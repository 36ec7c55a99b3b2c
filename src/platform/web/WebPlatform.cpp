// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <ctime>

#include "platform/Clock.h"
#include "platform/SoundFile.h"
#include "platform/web/Page.h"
#include "platform/web/PageKeys.h"

namespace {

// The music's decode takes what an animation frame leaves of this, and at
// least kMusicSlice frames of sound each frame: a few milliseconds of work,
// some fifty times the pace the music plays at.
constexpr int64_t kFrameWork = 6'000'000; // ns
constexpr size_t kMusicSlice = 2048;

} // namespace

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

void TWebPlatform::ShowOffscreen(const SDL_Surface& picture) {
    canvasPixels_.resize(size_t(picture.w) * size_t(picture.h));
    CopySwapped(picture, canvasPixels_.data(), picture.w);
    PagePutPicture(canvasPixels_.data(), picture.w, picture.h);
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

// The music is read and checked now, so a file the game cannot play stops
// it as on the desktop; it is decoded after each frame once the first
// picture is on the screen (AfterFrame).
bool TWebPlatform::StartMusic(const std::string& path, std::string& error) {
    music_ = std::make_unique<TMusicDecoder>();
    if (!music_->OpenFile(path, error)) {
        music_.reset();
        return false;
    }
    musicWanted_ = true;
    return true;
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
    AfterFrame(start, shownBefore);
    PageFrameDone(steps, double(SteadyNanoseconds() - start) / 1e6, painted);
}

void TWebPlatform::AfterFrame(int64_t start, bool shownBefore) {
    PageKeepSaved();
    // Not before the first picture is on the screen: the browser shows it
    // only once the frame that drew it is done.
    if (!shownBefore || !music_ || !musicWanted_) return;
    do {
        if (!music_->DecodeSome(kMusicSlice)) break;
    } while (SteadyNanoseconds() - start < kFrameWork);
    if (!soundTried_ && PageUserActivated()) StartSound();
}
