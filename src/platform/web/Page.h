// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game tells the page around it (index.html), and asks of it.
#pragma once

#include <cstdint>
#include <string>

// An animation frame is done: `steps` game steps ran, `workMs` of the main
// thread went to it, `painted` when it put a new picture on the canvas. The
// first painted frame takes the loading screen away.
void PageFrameDone(int steps, double workMs, bool painted);
// Puts a picture on the page's canvas: width x height pixels, each four
// bytes R, G, B, A (opaque), row after row.
void PagePutPicture(const uint32_t* pixels, int width, int height);
// The renderer SDL draws with, as SDL names it ("software", "opengles2").
void PageRenderer(const std::string& name);
// The menu's EXIT ended the game: the page says so and offers to start again.
void PageGameEnded();
// The game could not start: the page shows why.
void PageStartFailed(const std::string& reason);
// True once the player has clicked or pressed a key on the page: browsers
// let sound start only then.
bool PageUserActivated();
// Keeps whatever changed in the saved folder (Folders.h) in the browser's
// storage; cheap when nothing did. Called after every animation frame.
void PageKeepSaved();
