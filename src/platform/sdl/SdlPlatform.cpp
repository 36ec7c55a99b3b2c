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
    if (decoder_.joinable()) decoder_.join();
    if (audio_) {
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }
    canvas_.Detach();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    software_ = false;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoUp_ || SDL_WasInit(SDL_INIT_AUDIO)) SDL_Quit();
    videoUp_ = false;
    audioUp_ = false;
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

void TSdlPlatform::Replay() {
    // The software renderer draws into the window's surface, which SDL makes
    // anew when the window changes size; the canvas draws there directly.
    if (software_) canvas_.SetTarget(SDL_GetWindowSurface(window_));
    canvas_.Clear();
    for (const TDrawCommand& c : frame_) {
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

void TSdlPlatform::Present() {
    if (!renderer_) return;
    // Draw first, then wait for the beat, so the present itself lands on it
    // whatever the drawing cost. (Vsync alone would not hold 60 steps a
    // second: Xvfb has none, and a 144 Hz display would run the game fast.)
    const bool changed = stale_ || frame_ != shown_;
    if (changed) {
        Replay();
        SDL_RenderFlush(renderer_);
    }
    pacer_.WaitForBeat(changed);
    if (changed) {
        SDL_RenderPresent(renderer_);
        shown_ = frame_;
        stale_ = false;
    }
    input_.EndFrame();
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

void TSdlPlatform::FillAudio(void* self, Uint8* stream, int length) {
    auto* p = static_cast<TSdlPlatform*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t count = size_t(length) / sizeof(int16_t);
    const std::vector<int16_t>& pcm = p->music_.samples;
    while (count > 0) {
        const size_t n = std::min(count, pcm.size() - p->musicPos_);
        std::memcpy(out, pcm.data() + p->musicPos_, n * sizeof(int16_t));
        out += n;
        count -= n;
        p->musicPos_ += n;
        if (p->musicPos_ == pcm.size()) p->musicPos_ = 0; // loop for ever
    }
}

void TSdlPlatform::PrepareMusic(const std::string& path) {
    if (decoder_.joinable()) return;
    decodedPath_ = path;
    try {
        decoder_ = std::thread([this, path] {
            try {
                decoded_ = LoadOggFile(path, music_, decodeError_);
            } catch (const std::bad_alloc&) { // nothing may leave a thread
                decoded_ = false;
                decodeError_ = "not enough memory for the music";
            } catch (const std::exception& e) {
                decoded_ = false;
                decodeError_ = e.what();
            }
        });
    } catch (const std::system_error&) {
        decodedPath_.clear(); // no thread to be had: StartMusic decodes
        return;
    }
    // Reaching the sound server can take as long as the decode's first
    // part; it is done meanwhile too. The device opens once the music's
    // rate and channels are known.
    audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool TSdlPlatform::StartMusic(const std::string& path, std::string& error) {
    bool loaded = false;
    if (decoder_.joinable()) {
        decoder_.join();
        if (decodedPath_ == path) {
            loaded = decoded_;
            error = decodeError_;
        } else {
            loaded = LoadOggFile(path, music_, error);
        }
    } else {
        loaded = LoadOggFile(path, music_, error);
    }
    if (!loaded) return false;
    // No sound device is no reason to stop: the game then runs silently.
    if (!audioUp_) audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioUp_) return true;
    SDL_AudioSpec want{};
    want.freq = music_.rate;
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(music_.channels);
    want.samples = 4096;
    want.callback = &TSdlPlatform::FillAudio;
    want.userdata = this;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
    return true;
}
