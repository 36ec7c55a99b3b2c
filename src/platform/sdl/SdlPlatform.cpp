// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/sdl/SdlPlatform.h"
#include "platform/Clock.h"
#include "platform/WindowIcon.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <iterator>

#include "platform/Machine.h"
#include "platform/sdl/X11Input.h"

TSdlPlatform::TSdlPlatform() {
    // SDL would turn Ctrl-C and SIGTERM into a quit event, which the game
    // ignores like a click on the close box; keep the signals' normal effect
    // so the game can still be stopped from a terminal or a session manager.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A desktop window or nothing (Machine.h); SDL_VIDEODRIVER still wins.
    const std::string drivers = DesktopVideoDrivers();
    if (!drivers.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

TSdlPlatform::~TSdlPlatform() { Close(); }

void TSdlPlatform::SetTitle(const std::string& title) {
    title_ = title;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

// True when the renderer is OpenGL drawn by a software rasteriser.
static bool RastersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using TGetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software");
}

// SDL's own software renderer, drawing into the window's plain X11
// framebuffer (not into a texture of an OpenGL context).
static SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The renderer for the window. OpenGL on a software rasteriser (a virtual
// machine, Xvfb) costs several times what SDL's own software renderer does
// for this game, and bringing OpenGL up only to find that out costs tens of
// milliseconds of start-up and leaves its driver mapped (some 70 MiB): where
// the machine plainly has no GPU the software renderer is taken at once. A
// renderer named in SDL_RENDER_DRIVER is SDL's to choose.
static SDL_Renderer* CreateRenderer(SDL_Window* window) {
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if ((!named || !*named) && !HasGraphicsProcessor()) return CreateSoftwareRenderer(window);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && RastersInSoftware(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    return renderer ? renderer : CreateSoftwareRenderer(window);
}

bool TSdlPlatform::OpenWindow(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoWindowReason(SDL_GetError());
        return false;
    }
    videoUp_ = true;
    // Fixed size and not resizable: the window manager offers no maximise box.
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        error = SDL_GetError();
        Close();
        return false;
    }
    // The icon the window manager shows in the title bar and the task switcher.
    const TWindowIcon icon = WindowIcon();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.pixels), icon.width,
                                                                  icon.height, 32, icon.width * 4,
                                                                  SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
    renderer_ = CreateRenderer(window_);
    if (!renderer_ || !canvas_.Attach(renderer_, error)) {
        if (error.empty()) error = SDL_GetError();
        Close();
        return false;
    }
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software_ && !DrawIntoWindowSurface(error)) {
        Close();
        return false;
    }
    // The X server's own focus and keymap messages (see TakeX11). No text
    // entry: keys are states, and composing text for each press (an input
    // method round trip) only delays them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_StopTextInput();
    LearnKeycodes();
    Clear();
    return true;
}

void TSdlPlatform::Close() {
    // The sound first (its callback reads the music), then the decoding thread.
    if (audio_) {
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }
    StopDecoding();
    music_.reset();
    musicPath_.clear();
    musicWanted_ = soundTried_ = presented_ = decodeFreedSent_ = false;
    canvas_.Detach();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    software_ = false;
    if (offscreen_) SDL_FreeSurface(offscreen_);
    offscreen_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoUp_ || SDL_WasInit(SDL_INIT_AUDIO)) SDL_Quit();
    videoUp_ = false;
}

TImageId TSdlPlatform::LoadImage(const std::string& path, std::string& error) {
    return canvas_.LoadImage(path, error);
}
void TSdlPlatform::SetAnchor(TImageId image, int x, int y) { canvas_.SetAnchor(image, x, y); }
void TSdlPlatform::Record(TDrawCommand command) {
    command.state = DrawState();
    frame_.push_back(std::move(command));
}

void TSdlPlatform::DrawImage(TImageId image, double x, double y) {
    Record({TDrawCommand::TKind::Image, {}, image, x, y, 0, 0, {}});
}
void TSdlPlatform::DrawText(double x, double y, const std::string& text) {
    Record({TDrawCommand::TKind::Text, {}, 0, x, y, 0, 0, text});
}
void TSdlPlatform::FillRect(double x, double y, double w, double h) {
    Record({TDrawCommand::TKind::Rect, {}, 0, x, y, w, h, {}});
}
void TSdlPlatform::FillEllipse(double x, double y, double w, double h) {
    Record({TDrawCommand::TKind::Ellipse, {}, 0, x, y, w, h, {}});
}

void TSdlPlatform::Replay(const TPicture& picture) {
    // The software renderer draws into the window's surface, which SDL makes
    // anew when the window changes size; the canvas draws there directly.
    if (software_) canvas_.SetTarget(offscreen_ ? offscreen_ : SDL_GetWindowSurface(window_));
    canvas_.Clear();
    for (const TDrawCommand& c : picture) {
        switch (c.kind) {
        case TDrawCommand::TKind::Image: canvas_.DrawImage(c.state, c.image, c.x, c.y); break;
        case TDrawCommand::TKind::Text: canvas_.DrawText(c.state, c.x, c.y, c.text); break;
        case TDrawCommand::TKind::Rect: canvas_.FillRect(c.state, c.x, c.y, c.w, c.h); break;
        case TDrawCommand::TKind::Ellipse: canvas_.FillEllipse(c.state, c.x, c.y, c.w, c.h); break;
        }
    }
}

// The frame loop calls this before each frame: the frame then reads its keys
// and mouse as late as the pacer allows before the beat it is presented on.
void TSdlPlatform::WaitForFrame() {
    if (renderer_) pacer_.WaitForFrame();
}

bool TSdlPlatform::DrawPicture(const TPicture& picture) {
    if (!renderer_ || (!stale_ && picture == shown_)) return false;
    Replay(picture);
    SDL_RenderFlush(renderer_);
    return true;
}

void TSdlPlatform::ShowPicture(const TPicture& picture) {
    if (offscreen_) {
        ShowOffscreen(*offscreen_);
    } else {
        SDL_RenderPresent(renderer_);
    }
    shown_ = picture;
    stale_ = false;
    presented_ = true;
}

// The canvas draws straight into the pixels of an X11 or Windows window's
// framebuffer (ARGB8888 or RGB888). The browser's canvas holds its bytes R,
// G, B and then alpha or nothing (ABGR8888, BGR888), which would leave every
// draw call to SDL's generic blitters, slower and, where images blend,
// rounded otherwise than the desktop's pictures: there the picture is drawn
// into a surface of the desktop's order and copied over at each present.
bool TSdlPlatform::DrawIntoWindowSurface(std::string& error) {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    const Uint32 format = window->format->format;
    if (format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_BGR888) return true;
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = offscreen_ ? SDL_CreateSoftwareRenderer(offscreen_) : nullptr;
    if (!renderer) {
        error = SDL_GetError();
        return false;
    }
    canvas_.Detach();
    SDL_DestroyRenderer(renderer_);
    renderer_ = renderer;
    return canvas_.Attach(renderer_, error);
}

void TSdlPlatform::CopySwapped(const SDL_Surface& from, uint32_t* to, int toPitch) {
    for (int y = 0; y < from.h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pixels) + size_t(y) * size_t(from.pitch));
        uint32_t* out = to + size_t(y) * size_t(toPitch);
        for (int x = 0; x < from.w; ++x) {
            const uint32_t p = row[x];
            out[x] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        }
    }
}

void TSdlPlatform::ShowOffscreen(const SDL_Surface& picture) {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window || window->w != picture.w || window->h != picture.h) return;
    CopySwapped(picture, static_cast<uint32_t*>(window->pixels), window->pitch / 4);
    SDL_UpdateWindowSurface(window_);
}

void TSdlPlatform::Present() {
    if (!renderer_) return;
    // Draw first, then wait for the beat, so the present itself lands on it
    // whatever the drawing cost. (Vsync alone would not hold 60 steps a
    // second: Xvfb has none, and a 144 Hz display would run the game fast.)
    const bool changed = DrawPicture(frame_);
    pacer_.WaitForBeat(changed);
    if (changed) ShowPicture(frame_);
    input_.EndFrame();
    // The music's share of the frame, after its present: the sound starts
    // once the first frame is shown, and without a decoding thread a slice
    // more of the piece is decoded here (a quarter of a second of it, some
    // fifteen times the pace it plays at).
    if (music_ && musicWanted_ && presented_) {
        if (!decoder_.joinable()) {
            music_->DecodeSome(size_t(music_->Rate()) / 4);
        } else if (!decodeFreedSent_) {
            {
                std::lock_guard<std::mutex> lock(musicMutex_);
                decodeFreed_ = true;
            }
            musicChanged_.notify_all();
            decodeFreedSent_ = true;
        }
        if (!soundTried_) StartSound();
    }
}

// Every frame is drawn from a cleared buffer: what the frame holds is the
// list of draw calls made since.
void TSdlPlatform::Clear() { frame_.clear(); }

static int KeyIndex(SDL_Keycode sym) {
    // Keycodes name the letter the active layout produces, so on a French
    // layout the key marked A is the A key; Shift and Caps Lock do not change them.
    switch (sym) {
    case SDLK_w: return int(TKey::W);
    case SDLK_a: return int(TKey::A);
    case SDLK_s: return int(TKey::S);
    case SDLK_d: return int(TKey::D);
    case SDLK_h: return int(TKey::H);
    case SDLK_ESCAPE: return int(TKey::Escape);
    default: return -1;
    }
}

// The game's keys by TKey, as SDL names them.
static constexpr SDL_Keycode kKeySyms[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_h, SDLK_ESCAPE};
static_assert(std::size(kKeySyms) == size_t(TKey::Count));

// Their X keycodes, so that a key pressed in another window and still down
// when the focus comes is known by the KeymapNotify. Key messages correct
// them later (a layout changed while the game runs).
void TSdlPlatform::LearnKeycodes() {
    for (size_t k = 0; k < keycodes_.size(); ++k) keycodes_[k] = X11Keycode(window_, kKeySyms[k]);
}

void TSdlPlatform::TakeKey(const SDL_KeyboardEvent& key) {
    const int k = KeyIndex(key.keysym.sym);
    if (k < 0) return;
    // The X key message SDL passed on just before this event names its keycode.
    if (lastKeycode_) keycodes_[size_t(k)] = lastKeycode_;
    lastKeycode_ = 0;
    if (key.type == SDL_KEYDOWN)
        input_.Press(size_t(k), key.repeat != 0);
    else
        input_.Release(size_t(k));
}

void TSdlPlatform::TakeX11(const SDL_SysWMmsg* msg) {
    TX11Input x;
    if (!ReadX11Input(msg, x)) return;
    rawFocus_ = true;
    // SDL follows an X key message with its own key event at once; any other
    // message in between means SDL dropped it, so the keycode is not for
    // the next key event (which may be one SDL makes up, as on a focus loss).
    if (x.kind != TX11Input::TKind::Key) lastKeycode_ = 0;
    switch (x.kind) {
    case TX11Input::TKind::Key: lastKeycode_ = x.keycode; break;
    case TX11Input::TKind::Lost: input_.FocusChanged(); break;
    case TX11Input::TKind::Gained:
        input_.FocusChanged();
        keymapDue_ = true;
        break;
    case TX11Input::TKind::Keymap:
        // Right after a FocusIn: a key down now was pressed before the focus
        // came, and the X server will soon send its auto-repeat as a fresh
        // press. It reads released until let go and pressed again. (A
        // KeymapNotify after the pointer enters, focus unchanged, is ignored.)
        if (!keymapDue_) break;
        keymapDue_ = false;
        for (size_t k = 0; k < keycodes_.size(); ++k)
            if (keycodes_[k]) input_.Block(k, x.KeyDown(keycodes_[k]));
        break;
    case TX11Input::TKind::Other: break;
    }
}

void TSdlPlatform::PumpEvents() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: TakeKey(e.key); break;
        case SDL_SYSWMEVENT: TakeX11(e.syswm.msg); break;
        case SDL_MOUSEMOTION:
            mouseX_ = e.motion.x;
            mouseY_ = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input_.Press(kButtonSlot, false);
                else
                    input_.Release(kButtonSlot);
            }
            break;
        case SDL_WINDOWEVENT:
            // Another program took the focus, or gave it back: whatever was held
            // reads as released until it is pressed anew.
            if (!rawFocus_ &&
                (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
                input_.FocusChanged();
            // Uncovered or shown again: the window system may have lost the picture.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                stale_ = true;
            break;
        default:
            // SDL_QUIT (close box, window manager) is deliberately ignored: only
            // the menu's EXIT ends the game.
            break;
        }
    }
}

bool TSdlPlatform::KeyHeld(TKey key) {
    PumpEvents();
    return input_.Held(size_t(key));
}

bool TSdlPlatform::MouseButtonHeld() {
    PumpEvents();
    return input_.Held(kButtonSlot);
}

void TSdlPlatform::MousePosition(int& x, int& y) {
    PumpEvents();
    x = mouseX_;
    y = mouseY_;
}

// Milliseconds of the system's steady clock (since boot), not since SDL
// started: the game seeds its random source from it, and SDL's own counter
// starts near 0 in every run, which would deal the same boards every time.
uint32_t TSdlPlatform::Milliseconds() { return uint32_t(SteadyNanoseconds() / 1'000'000); }
void TSdlPlatform::Sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

// SDL's audio thread: the decoded part of the music, from where it stopped
// last time, back to the start once the whole piece is decoded and played.
// Should playback ever catch up with the decode, the rest of this buffer is
// silence and playback resumes at the same frame, so what plays is always
// the decode in order, nothing skipped.
void TSdlPlatform::FillAudio(void* self, Uint8* stream, int length) {
    auto* p = static_cast<TSdlPlatform*>(self);
    const TMusicDecoder& music = *p->music_;
    const size_t channels = size_t(music.Channels());
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t frames = size_t(length) / (sizeof(int16_t) * channels);
    while (frames > 0) {
        // Done first: once it reads true, the count read after it is the final one.
        const bool whole = music.Done();
        const size_t decoded = music.DecodedFrames();
        if (p->playFrame_ < decoded) {
            const size_t n = std::min(frames, decoded - p->playFrame_);
            std::memcpy(out, music.Samples() + p->playFrame_ * channels, n * channels * sizeof(int16_t));
            out += n * channels;
            frames -= n;
            p->playFrame_ += n;
        } else if (whole && decoded > 0) {
            p->playFrame_ = 0; // loop for ever, with no gap
        } else {
            std::memset(out, 0, frames * channels * sizeof(int16_t));
            return;
        }
    }
}

// The decoding thread: opens and checks the file (when open is true; its
// outcome goes to StartMusic), then decodes the piece to its end, a slice at
// a time so that Close can stop it between two.
void TSdlPlatform::DecodeMusic(const std::string& path, bool open) {
    if (open) {
        bool ok = false;
        std::string error;
        try {
            ok = music_->OpenFile(path, error);
        } catch (const std::bad_alloc&) { // nothing may leave a thread
            error = "not enough memory for the music";
        } catch (const std::exception& e) {
            error = e.what();
        }
        {
            std::lock_guard<std::mutex> lock(musicMutex_);
            checking_ = false;
            checkedOk_ = ok;
            checkError_ = error;
        }
        musicChanged_.notify_all();
        if (!ok) return;
    }
    // A second of 48 kHz sound is about a millisecond's work.
    constexpr size_t kSliceFrames = 32768;
    do {
        std::unique_lock<std::mutex> lock(musicMutex_);
        musicChanged_.wait(lock, [this] { return decodeFreed_ || stopDecoding_; });
        if (stopDecoding_) return;
    } while (music_->DecodeSome(kSliceFrames));
}

// Stops the decoding thread between two slices, and waits for it.
void TSdlPlatform::StopDecoding() {
    if (!decoder_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(musicMutex_);
        stopDecoding_ = true;
    }
    musicChanged_.notify_all();
    decoder_.join();
    std::lock_guard<std::mutex> lock(musicMutex_);
    stopDecoding_ = decodeFreed_ = false;
}

void TSdlPlatform::PrepareMusic(const std::string& path) {
    if (music_) return;
    music_ = std::make_unique<TMusicDecoder>();
    musicPath_ = path;
    checking_ = true;
    try {
        decoder_ = std::thread([this, path] { DecodeMusic(path, true); });
    } catch (const std::system_error&) {
        // No thread to be had: StartMusic opens the file itself.
        checking_ = false;
        music_.reset();
        musicPath_.clear();
    }
}

bool TSdlPlatform::StartMusic(const std::string& path, std::string& error) {
    if (music_ && musicPath_ == path && decoder_.joinable()) {
        // Prepared: only the check is awaited, never the decode.
        std::unique_lock<std::mutex> lock(musicMutex_);
        musicChanged_.wait(lock, [this] { return !checking_; });
        if (!checkedOk_) {
            error = checkError_;
            return false;
        }
    } else {
        StopDecoding(); // prepared with another file
        music_ = std::make_unique<TMusicDecoder>();
        musicPath_ = path;
        if (!music_->OpenFile(path, error)) {
            music_.reset();
            return false;
        }
        try {
            decoder_ = std::thread([this, path] { DecodeMusic(path, false); });
        } catch (const std::system_error&) {
            // The frame loop decodes it then (see Present).
        }
    }
    musicWanted_ = true;
    return true;
}

// Called after a present once the first frame is on screen, until it has
// opened the sound device or found there is none. The device opens once the
// decoded part is two seconds ahead (or is the whole piece), so that playback
// starting now never catches up with the decode.
void TSdlPlatform::StartSound() {
    constexpr size_t kLeadSeconds = 2;
    const bool whole = music_->Done();
    const size_t decoded = music_->DecodedFrames();
    if (!whole && decoded < kLeadSeconds * size_t(music_->Rate())) return;
    soundTried_ = true;
    if (decoded == 0) return; // no sound in it after all: the game runs silently
    // No sound device is no reason to stop: the game then runs silently.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = music_->Rate();
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(music_->Channels());
    want.samples = 4096;
    want.callback = &TSdlPlatform::FillAudio;
    want.userdata = this;
    SDL_AudioSpec have{};
    playFrame_ = 0;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
}
