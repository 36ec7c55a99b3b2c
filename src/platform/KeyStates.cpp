// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/KeyStates.h"

void TKeyStates::Press(size_t slot, bool repeat) {
    TSlot& s = slots_[slot];
    if (s.blocked) return; // still the press from before the focus change
    s.down = true;
    if (!repeat) s.tapped = s.unseen = true;
}

void TKeyStates::Release(size_t slot) {
    TSlot& s = slots_[slot];
    s.down = false;
    s.blocked = false;
}

void TKeyStates::FocusChanged() {
    for (TSlot& s : slots_) {
        s.down = false;
        s.tapped = s.unseen = false;
    }
}

void TKeyStates::Block(size_t slot, bool blocked) {
    TSlot& s = slots_[slot];
    s.blocked = blocked;
    if (blocked) s.down = s.tapped = s.unseen = false;
}

bool TKeyStates::Held(size_t slot) {
    TSlot& s = slots_[slot];
    s.looked = true;
    s.unseen = false;
    return s.down || s.tapped;
}

void TKeyStates::EndFrame() {
    for (TSlot& s : slots_) {
        // A tap the frame looked at before it came is kept for the next
        // frame; a tap of a key this frame never asked about is forgotten,
        // as the frame would have seen it had it asked.
        s.tapped = s.looked && s.unseen;
        s.unseen = s.tapped;
        s.looked = false;
    }
}
