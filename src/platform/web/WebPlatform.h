// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The game's window in a web page: the SDL window of the desktop game
// (its drawing, mouse and sound) in the page's canvas, run by the browser.
//
// Nothing may block the page, so nothing here waits: the browser calls the
// game once per frame it paints (emscripten_set_main_loop follows
// requestAnimationFrame); the step clock says how many of the game's steps
// are due (exactly 60 a second, whatever the display's rate), and the last
// picture they presented is drawn and shown once, at the end of the frame.
// The result card's 2.5 s is a time the frames wait out, taking no steps.
// After each frame, the music goes on decoding in slices (there are no
// threads) and its sound starts once the player has clicked or pressed a
// key, as browsers require; and the saved best scores go to the browser's
// storage when they changed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sdl/SdlPlatform.h"
#include "platform/StepClock.h"

class TWebPlatform : public TSdlPlatform {
public:
    bool OpenWindow(int width, int height, std::string& error) override;
    void Close() override;
    void WaitForFrame() override {} // the browser's frames pace the steps
    void Present() override;
    void HoldPicture(uint32_t milliseconds, uint32_t slice, const std::function<void()>& meanwhile) override;
    uint32_t Milliseconds() override;
    void PrepareMusic(const std::string&) override {}
    bool StartMusic(const std::string& path, std::string& error) override;

    // Runs step() from the browser's animation frames, as often as the game
    // is due a step, until it returns false; then the page is told the game
    // ended. Returns at once: the page keeps running it.
    void RunSteps(std::function<bool()> step);

protected:
    // Straight into the page's canvas (Page.h), not through SDL's window
    // surface, whose copy to the canvas loops over every byte in JavaScript.
    void ShowOffscreen(const SDL_Surface& picture) override;

private:
    static void AnimationFrame(void* self);
    void RunAnimationFrame();
    // Work that goes on beside the steps, once per animation frame: `start`
    // is when the frame began, `shownBefore` whether a picture was on the
    // screen then.
    void AfterFrame(int64_t start, bool shownBefore);

    std::function<bool()> step_;
    TStepClock clock_;
    TPicture picture_;     // the latest picture presented, shown at the frame's end
    bool pictureDue_ = false;
    int64_t holdUntil_ = -1; // the picture on screen stays until then (ns); -1: no hold
    TPicture afterHold_;   // presented while the hold lasts, shown when it ends
    bool afterHoldDue_ = false;
    bool painted_ = false; // a picture has been shown
    std::vector<uint32_t> canvasPixels_; // the picture as the canvas takes it: bytes R, G, B, A
    bool clockSet_ = false;
    int64_t clockOffset_ = 0; // Milliseconds() less the steady clock's
};
