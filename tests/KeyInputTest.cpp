// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Exact key states: a tap shorter than a frame counts in its frame, an
// auto-repeat is no press, and after a focus change a key still physically
// down reads released until it is let go and pressed again. First the rules
// alone, then the real SDL platform driven by injected SDL events under SDL's
// dummy video driver, with the X server's focus and keymap messages as SDL
// would pass them on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KeyStates.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/X11Input.h"

namespace {

// --- The rules alone -----------------------------------------------------------

// A script for TKeyStates, one step a character, key 0 unless a digit follows:
//   d press   r auto-repeat   u release   f focus change   b block   n unblock
//   ?  the frame looks: the next expected answer   |  the frame ends
struct TRuleCase {
    const char* what;
    const char* steps;
    std::vector<bool> reads; // one per '?'
};

std::vector<bool> RunRules(const char* steps) {
    TKeyStates keys;
    std::vector<bool> reads;
    for (const char* p = steps; *p; ++p) {
        size_t slot = 0;
        if (p[1] >= '0' && p[1] <= '9') slot = size_t(p[1] - '0');
        switch (*p) {
        case 'd': keys.Press(slot, false); break;
        case 'r': keys.Press(slot, true); break;
        case 'u': keys.Release(slot); break;
        case 'f': keys.FocusChanged(); break;
        case 'b': keys.Block(slot, true); break;
        case 'n': keys.Block(slot, false); break;
        case '?': reads.push_back(keys.Held(slot)); break;
        case '|': keys.EndFrame(); break;
        default: break;
        }
    }
    return reads;
}

TEST(KeyStates, FollowTheRulesOfTapsRepeatsAndFocus) {
    const TRuleCase cases[] = {
        {"a held key reads held every frame", "d?|?|?|", {true, true, true}},
        {"a tap within a frame counts in that frame only", "du?|?|", {true, false}},
        {"read twice, a tap counts all its frame", "du??|?", {true, true, false}},
        {"a tap after the frame looked counts in the next", "?du|?|?", {false, true, false}},
        {"a tap in a frame that never looked is gone", "du|?", {false}},
        {"a repeat then the release: released in that frame", "d?|ru?|", {true, false}},
        {"a repeat keeps a held key held", "d?|rr?|", {true, true}},
        {"a focus change releases everything", "d?|f?|", {true, false}},
        {"and a tap before it in the same frame", "duf?", {false}},
        {"blocked: its auto-repeat, seen as a fresh press, is no press", "bd?|r?|", {false, false}},
        {"blocked: released and pressed again reads held", "bd?|u?|d?|", {false, false, true}},
        {"unblocked (let go while away): the first press counts", "bn|d?|", {true}},
        {"blocking one key leaves another alone", "b1d?d1?1", {true, false}},
        {"a new press after the focus change counts", "d?|fu|d?|", {true, true}},
    };
    for (const TRuleCase& c : cases) EXPECT_EQ(RunRules(c.steps), c.reads) << c.what << ": " << c.steps;
}

// --- The SDL platform under the dummy video driver ------------------------------

// X keycodes of the keys the tests use (any numbers do: the platform learns
// them from the key messages that come with SDL's key events).
constexpr unsigned kCodeW = 25, kCodeS = 39, kCodeD = 40, kCodeH = 43;

SDL_Keycode Sym(TKey key) {
    switch (key) {
    case TKey::W: return SDLK_w;
    case TKey::S: return SDLK_s;
    case TKey::D: return SDLK_d;
    case TKey::H: return SDLK_h;
    default: return SDLK_ESCAPE;
    }
}

class SdlInput : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform = std::make_unique<TSdlPlatform>();
        std::string error;
        ASSERT_TRUE(platform->OpenWindow(800, 600, error)) << error;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window's own start-up events
    }
    void TearDown() override {
        platform.reset();
        unsetenv("SDL_VIDEODRIVER");
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A key event as SDL makes it; with a keycode, preceded by the X key
    // message SDL passes on first.
    void Key(TKey key, bool down, bool repeat = false, unsigned keycode = 0) {
        if (keycode) {
            TX11Input x;
            x.kind = TX11Input::TKind::Key;
            x.keycode = keycode;
            X11(x);
        }
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = Sym(key);
        Push(e);
    }
    void X11(const TX11Input& x) { ASSERT_TRUE(PushX11Message(x)) << SDL_GetError(); }
    void FocusOut() {
        TX11Input x;
        x.kind = TX11Input::TKind::Lost;
        X11(x);
    }
    // The focus comes back with these keys physically down.
    void FocusIn(std::initializer_list<unsigned> down) {
        TX11Input x;
        x.kind = TX11Input::TKind::Gained;
        X11(x);
        Keymap(down);
    }
    void Keymap(std::initializer_list<unsigned> down) {
        TX11Input x;
        x.kind = TX11Input::TKind::Keymap;
        for (unsigned code : down) x.down[code / 8] |= uint8_t(1u << (code % 8));
        X11(x);
    }
    void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = uint8_t(id);
        Push(e);
    }
    void Button(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
    bool Held(TKey key) { return platform->KeyHeld(key); }
    // Ends the frame as the frame loop does.
    void EndFrame() {
        platform->Present();
        platform->Clear();
    }

    std::unique_ptr<TSdlPlatform> platform;
};

TEST_F(SdlInput, ATapShorterThanAFrameCountsInItsFrame) {
    Key(TKey::W, true);
    Key(TKey::W, false);
    EXPECT_TRUE(Held(TKey::W)) << "pressed and released before the frame looked";
    EndFrame();
    EXPECT_FALSE(Held(TKey::W));
    // A click too.
    Button(true);
    Button(false);
    EXPECT_TRUE(platform->MouseButtonHeld());
    EndFrame();
    EXPECT_FALSE(platform->MouseButtonHeld());
}

TEST_F(SdlInput, AnAutoRepeatIsNoPress) {
    // H held: bombs show. A repeat comes, then H is let go in the same frame:
    // that frame reads H released (the bombs go one frame after the release).
    Key(TKey::H, true);
    EXPECT_TRUE(Held(TKey::H));
    EndFrame();
    Key(TKey::H, true, true);
    Key(TKey::H, false);
    EXPECT_FALSE(Held(TKey::H)) << "a repeat made a released H read held";
    EndFrame();
    // W held with repeats, let go, S pressed: S alone reads held.
    Key(TKey::W, true);
    EXPECT_TRUE(Held(TKey::W));
    EndFrame();
    Key(TKey::W, true, true);
    Key(TKey::W, false);
    Key(TKey::S, true);
    EXPECT_FALSE(Held(TKey::W)) << "W would win over S for a frame";
    EXPECT_TRUE(Held(TKey::S));
}

TEST_F(SdlInput, AKeyDownAcrossAFocusChangeReadsReleasedUntilPressedAgain) {
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
    EndFrame();
    FocusOut();
    EXPECT_FALSE(Held(TKey::W)) << "the focus went: W reads released";
    EndFrame();
    // Back, W still down: the X server's next auto-repeat arrives as a fresh press.
    FocusIn({kCodeW});
    Key(TKey::W, true, false, kCodeW);
    EXPECT_FALSE(Held(TKey::W)) << "the auto-repeat after the focus came back read as a press";
    EndFrame();
    Key(TKey::W, true, true, kCodeW);
    EXPECT_FALSE(Held(TKey::W));
    EndFrame();
    Key(TKey::W, false, false, kCodeW);
    EXPECT_FALSE(Held(TKey::W));
    EndFrame();
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W)) << "pressed anew, W reads held";
}

TEST_F(SdlInput, AKeyLetGoWhileAwayWorksAtItsFirstPress) {
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
    EndFrame();
    FocusOut();
    EndFrame();
    FocusIn({}); // W was let go in the other window
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
}

TEST_F(SdlInput, AKeyPressedInAnotherWindowAndHeldAsTheFocusComesReadsReleased) {
    Key(TKey::D, true, false, kCodeD); // D pressed once before: its keycode is known
    Key(TKey::D, false, false, kCodeD);
    EndFrame();
    FocusOut();
    EndFrame();
    FocusIn({kCodeD, kCodeS});
    Key(TKey::D, true, false, kCodeD);
    EXPECT_FALSE(Held(TKey::D));
    EndFrame();
    // A key that is up is not held back.
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
}

TEST_F(SdlInput, ThePointerEnteringWithAKeyHeldChangesNothing) {
    Key(TKey::W, true, false, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
    EndFrame();
    Keymap({kCodeW}); // the X server's keymap after an EnterNotify, no focus change
    Key(TKey::W, true, true, kCodeW);
    EXPECT_TRUE(Held(TKey::W));
}

TEST_F(SdlInput, WithoutX11MessagesSdlsFocusEventsReleaseKeysAndTheButton) {
    for (SDL_WindowEventID id : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        Key(TKey::W, true);
        Button(true);
        EXPECT_TRUE(Held(TKey::W));
        EXPECT_TRUE(platform->MouseButtonHeld());
        EndFrame();
        WindowEvent(id);
        EXPECT_FALSE(Held(TKey::W)) << int(id);
        EXPECT_FALSE(platform->MouseButtonHeld()) << int(id);
        EndFrame();
        Key(TKey::W, false);
        Button(false);
        EndFrame();
    }
}

} // namespace
