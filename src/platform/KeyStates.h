// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game reads as held, from the presses and releases a window
// system reports. Plain rules, no window system, so they are testable alone:
//
// - A press shorter than a frame still counts in its frame: a key pressed
//   and released before the frame looks reads held once. A tap that comes
//   after the frame has looked at that key counts in the next frame instead.
// - An auto-repeat is no press: it never makes a released key read held for
//   a frame, so a key let go reads released in the very frame it is let go.
// - After the focus goes to another window or comes back, everything reads
//   released; a key that is physically down at that moment stays released
//   until it is let go and pressed again, whatever auto-repeats the window
//   system then delivers as fresh presses.
#pragma once

#include <array>
#include <cstddef>

class TKeyStates {
public:
    static constexpr size_t kSlots = 8; // keys and mouse buttons, by index

    // A press (repeat: the window system's auto-repeat of a held key).
    void Press(size_t slot, bool repeat);
    void Release(size_t slot);
    // The focus went or came: everything reads released.
    void FocusChanged();
    // The slot is physically down right after a focus change: it reads
    // released until released and pressed again. False lifts that.
    void Block(size_t slot, bool blocked);

    // Held now, or tapped in this frame before this look.
    bool Held(size_t slot);
    // The frame is over (presented): taps it has seen are spent.
    void EndFrame();

    bool Blocked(size_t slot) const { return slots_[slot].blocked; }
    bool Down(size_t slot) const { return slots_[slot].down; }

private:
    struct TSlot {
        bool down = false;    // pressed and not released
        bool tapped = false;  // pressed during this frame: reads held all frame
        bool unseen = false;  // pressed after the frame last asked about it
        bool looked = false;  // the frame asked about it
        bool blocked = false; // down across a focus change
    };
    std::array<TSlot, kSlots> slots_{};
};
