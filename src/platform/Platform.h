// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The game's whole view of the machine it runs on.
//
// Game code never sees a window system, a renderer or a sound card: it sets a
// drawing state (colour, alpha, scale), issues a handful of draw calls, asks
// for key and mouse states, presents, reads a millisecond clock and sleeps.
// Two backends implement it, both in sdl/: the real SDL window (SdlPlatform)
// and a headless one that draws into memory with scripted input
// (HeadlessPlatform); in the browser, web/WebPlatform is the SDL window
// driven by the page's animation frames.
//
// Where things live: this folder holds what is the same on every system (this
// contract, the PNG and Ogg Vorbis decoders, the software drawing, the font,
// the key states, the pacer) and the headers of the operating-system services
// (Files.h, Process.h, Clock.h, Machine.h); posix/ and win32/ implement those
// services, one file per service, and the build picks the folder. web/ is
// the browser's: its own services where the page differs, posix/ ones where
// they fit (the build lists them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// Keys the game asks about. Letters are the letters the active keyboard
// layout produces, not physical positions.
enum class TKey { W, A, S, D, H, Escape, Count };

// Handle of a loaded image; 0 is "no image".
using TImageId = int;

// Colour, alpha and scale shared by every draw call (see DrawState()).
struct TDrawState {
    int r = 255, g = 255, b = 255; // clamped to 0..255 when drawing
    double alpha = 1.0;            // clamped to 0..1; at 0 or below nothing shows
    double scaleX = 1.0, scaleY = 1.0;

    bool operator==(const TDrawState&) const = default;
    bool IsNeutral() const {
        return r == 255 && g == 255 && b == 255 && alpha == 1.0 && scaleX == 1.0 && scaleY == 1.0;
    }
};

class TPlatform {
public:
    virtual ~TPlatform() = default;

    // --- Window -----------------------------------------------------------
    // Title of the window, kept until the window opens if it is not open yet.
    virtual void SetTitle(const std::string& title) = 0;
    // Opens the fixed-size window. On failure returns false and fills error.
    virtual bool OpenWindow(int width, int height, std::string& error) = 0;
    // Closes the window and shuts the sound down; the last call of a run.
    virtual void Close() = 0;

    // --- Images -----------------------------------------------------------
    // Loads a PNG (colour-keyed when it has no alpha). 0 and error on failure.
    virtual TImageId LoadImage(const std::string& path, std::string& error) = 0;
    // The point of the image placed on the draw point, in the image's pixels.
    virtual void SetAnchor(TImageId image, int x, int y) = 0;

    // --- Drawing state and draw calls --------------------------------------
    TDrawState& DrawState() { return state_; }
    void SetColor(int r, int g, int b) { state_.r = r; state_.g = g; state_.b = b; }
    void SetAlpha(double alpha) { state_.alpha = alpha; }
    void SetScale(double sx, double sy) { state_.scaleX = sx; state_.scaleY = sy; }

    // Image with its anchor on (x, y), tinted by colour and alpha.
    virtual void DrawImage(TImageId image, double x, double y) = 0;
    // Built-in font; (x, y) is the top-left corner of the first glyph cell.
    virtual void DrawText(double x, double y, const std::string& text) = 0;
    // Flat rectangle in the current colour and alpha; w and h are scaled.
    virtual void FillRect(double x, double y, double w, double h) = 0;
    // Flat ellipse whose bounding box has its top-left corner at (x, y).
    virtual void FillEllipse(double x, double y, double w, double h) = 0;

    // Called by the frame loop before each frame's screen routine: waits
    // until the frame should start, so that it reads its input as late as
    // it can before its present. A platform without a clock returns at once.
    virtual void WaitForFrame() = 0;
    // Shows the back buffer on the next beat of 60 steps a second.
    virtual void Present() = 0;
    // Clears the whole back buffer to opaque black.
    virtual void Clear() = 0;

    // --- Input (each query first takes all pending window events) ----------
    virtual bool KeyHeld(TKey key) = 0;
    virtual bool MouseButtonHeld() = 0;
    // Position of the last pointer motion in client pixels; (0, 0) before any.
    virtual void MousePosition(int& x, int& y) = 0;

    // --- Time and sound ----------------------------------------------------
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Keeps the picture just presented on screen for `milliseconds` before
    // the game goes on (the end-of-game card): no step runs, no input is
    // taken and nothing new is shown meanwhile; keys still held when it ends
    // are seen by the next queries. Where the program may block, it sleeps,
    // waking every `slice` milliseconds (and at the end) to call meanwhile()
    // (work that must go on, as a save waiting for its turn). A platform that
    // must not block (the browser's page) returns at once and holds back the
    // steps and the picture that follow instead, without calling meanwhile:
    // the steps after the hold do that work.
    virtual void HoldPicture(uint32_t milliseconds, uint32_t slice, const std::function<void()>& meanwhile) {
        const uint32_t start = Milliseconds();
        for (uint32_t shown = 0; shown < milliseconds; shown = Milliseconds() - start) {
            Sleep(std::min(milliseconds - shown, slice));
            meanwhile();
        }
    }
    // Checks an Ogg Vorbis file and has it play looping for ever: false and
    // error when the file cannot be played (every such file is found here,
    // before the first frame). The piece is decoded in one pass alongside
    // the game, and its sound starts after the first frame is presented,
    // once enough of it is decoded; a missing sound device is not an error
    // (the game then runs silently).
    virtual bool StartMusic(const std::string& path, std::string& error) = 0;
    // May begin reading and checking the file StartMusic will be given,
    // alongside whatever comes before that call. StartMusic still reports
    // the outcome of the check (and waits for nothing more).
    virtual void PrepareMusic(const std::string& path) { (void)path; }

private:
    TDrawState state_;
};
