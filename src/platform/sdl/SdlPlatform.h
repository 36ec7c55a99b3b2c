// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The real game's platform: one SDL window with a renderer, keyboard and
// mouse state from SDL's events, the looping music on SDL's audio output.
#pragma once

#include <SDL.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/KeyStates.h"
#include "platform/Pacer.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/SoundFile.h"

class TSdlPlatform : public TPlatform {
public:
    TSdlPlatform();
    ~TSdlPlatform() override;

    void SetTitle(const std::string& title) override;
    bool OpenWindow(int width, int height, std::string& error) override;
    void Close() override;

    TImageId LoadImage(const std::string& path, std::string& error) override;
    void SetAnchor(TImageId image, int x, int y) override;
    void DrawImage(TImageId image, double x, double y) override;
    void DrawText(double x, double y, const std::string& text) override;
    void FillRect(double x, double y, double w, double h) override;
    void FillEllipse(double x, double y, double w, double h) override;
    void WaitForFrame() override;
    void Present() override;
    void Clear() override;

    bool KeyHeld(TKey key) override;
    bool MouseButtonHeld() override;
    void MousePosition(int& x, int& y) override;

    uint32_t Milliseconds() override;
    void Sleep(uint32_t milliseconds) override;
    bool StartMusic(const std::string& path, std::string& error) override;
    void PrepareMusic(const std::string& path) override;

protected:
    // One draw call of the frame being built, with the state it was made in.
    struct TDrawCommand {
        enum class TKind : uint8_t { Image, Text, Rect, Ellipse } kind = TKind::Rect;
        TDrawState state;
        TImageId image = 0;
        double x = 0, y = 0, w = 0, h = 0;
        std::string text;
        bool operator==(const TDrawCommand&) const = default;
    };
    // A whole picture: the draw calls of one frame, in order.
    using TPicture = std::vector<TDrawCommand>;

    // For a platform that paces the steps another way (the browser's page):
    // the picture being built since the last Clear; drawing a picture into
    // the back buffer unless it is the one on screen (true when it drew);
    // showing what was drawn; and ending a step's input (taps it has seen
    // are spent), as Present does.
    const TPicture& Building() const { return frame_; }
    bool DrawPicture(const TPicture& picture);
    void ShowPicture(const TPicture& picture);
    void EndStepInput() { input_.EndFrame(); }
    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    // The picture drawn off screen (ARGB8888, for a window of the other pixel
    // order, see DrawIntoWindowSurface) put on the window: copied into the
    // window's surface, red and blue swapped, every pixel opaque, and shown.
    virtual void ShowOffscreen(const SDL_Surface& picture);
    // That copy: from's pixels into to (toPitch pixels a row) in the other order.
    static void CopySwapped(const SDL_Surface& from, uint32_t* to, int toPitch);
    // Opens the sound device once enough of the music is decoded (see the
    // music's members below).
    void StartSound();
    std::unique_ptr<TMusicDecoder> music_;
    bool musicWanted_ = false; // StartMusic succeeded: the sound starts after the first present
    bool soundTried_ = false;  // StartSound has opened the device, or found it cannot

private:
    bool DrawIntoWindowSurface(std::string& error);
    void Record(TDrawCommand command);
    void Replay(const TPicture& picture);
    void PumpEvents();
    void LearnKeycodes();
    void TakeKey(const SDL_KeyboardEvent& key);
    void TakeX11(const SDL_SysWMmsg* msg);
    void DecodeMusic(const std::string& path, bool open);
    void StopDecoding();
    static void FillAudio(void* self, Uint8* stream, int length);

    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false; // SDL's software renderer, drawing into the window's surface
    SDL_Surface* offscreen_ = nullptr; // or into this, copied to a window surface of another pixel order
    TSdlCanvas canvas_;
    TPacer pacer_;
    bool videoUp_ = false;
    // Draw calls since the last clear, and those of the picture on screen. A
    // frame identical to the one shown is neither drawn nor presented again:
    // the idle menu then costs next to nothing.
    TPicture frame_, shown_;
    bool stale_ = true; // the window needs drawing whatever the frame holds

    // The keys (by TKey) and the left button (kButtonSlot) as the game reads
    // them: taps, auto-repeat and focus changes as KeyStates.h describes.
    static constexpr size_t kButtonSlot = size_t(TKey::Count);
    TKeyStates input_;
    int mouseX_ = 0, mouseY_ = 0;
    // On X11 the focus changes and the keys physically down come from the X
    // server's own messages (X11Input.h), once any has been seen; SDL's
    // focus events, late and incomplete there, then no longer count.
    bool rawFocus_ = false;
    bool keymapDue_ = false;      // a FocusIn came; its KeymapNotify is next
    unsigned lastKeycode_ = 0;    // X keycode of the key message just seen
    std::array<unsigned, size_t(TKey::Count)> keycodes_{}; // X keycodes of the TKeys

    // The music, decoded in one pass a slice at a time (TMusicDecoder) by a
    // thread of its own, which also reads and checks the file: PrepareMusic
    // starts it while the window opens and the images load, StartMusic
    // waits for the check only, and the decode itself begins once the first
    // frame is on screen, so that it takes no processor time from the
    // start-up. The sound device is opened on the frame thread after that
    // first present too (SDL's own audio threads then start while no other
    // thread of ours calls SDL), and plays once the decoded part is well
    // ahead of it. With no thread to be had, the frame loop decodes a slice
    // after each present instead. (music_, musicWanted_ and soundTried_ are
    // above, for the browser's platform.)
    std::thread decoder_;
    std::mutex musicMutex_; // guards the four below
    std::condition_variable musicChanged_;
    bool checking_ = false;     // the thread has not finished opening the file
    bool decodeFreed_ = false;  // the first frame is on screen: decode
    bool stopDecoding_ = false; // Close: stop between two slices
    bool checkedOk_ = false;
    std::string musicPath_, checkError_;
    bool decodeFreedSent_ = false; // decodeFreed_ set (frame thread only)
    bool presented_ = false;   // the first frame is on screen
    SDL_AudioDeviceID audio_ = 0;
    size_t playFrame_ = 0; // next frame to play, touched only by the audio thread
};
