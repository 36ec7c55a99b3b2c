// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/web/Page.h"

#include <emscripten.h>

// The page's side is in index.html (Module.zepPage) and Storage.js
// (ZepStorage); a page without them (the runner's tests) is told nothing.
EM_JS(void, ZepFrameDone, (int steps, double workMs, int painted), {
    if (Module['zepPage']) Module['zepPage'].frameDone(steps, workMs, painted != 0);
});
// The pixels are read where they lie in the wasm's memory (no copy of ours).
EM_JS(void, ZepPutPicture, (const void* pixels, int width, int height), {
    var canvas = Module['canvas'];
    var page = Module['zepPage'] || {};
    if (!page.context || page.context.canvas !== canvas) page.context = canvas.getContext('2d');
    page.context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                            width, height), 0, 0);
});
EM_JS(void, ZepRenderer, (const char* name), {
    if (Module['zepPage']) Module['zepPage'].renderer(UTF8ToString(name));
});
EM_JS(void, ZepEnded, (), {
    if (Module['zepPage']) Module['zepPage'].ended();
});
EM_JS(void, ZepFailed, (const char* reason), {
    if (Module['zepPage']) Module['zepPage'].failed(UTF8ToString(reason));
});
EM_JS(int, ZepUserActivated, (), {
    // Sticky activation: a click or key press at any time before now.
    if (navigator.userActivation) return navigator.userActivation.hasBeenActive ? 1 : 0;
    return Module['zepPage'] && Module['zepPage'].activated ? 1 : 0;
});
EM_JS(void, ZepKeepSaved, (), {
    if (typeof ZepStorage != 'undefined') ZepStorage.keepChanges();
});

void PageFrameDone(int steps, double workMs, bool painted) { ZepFrameDone(steps, workMs, painted ? 1 : 0); }
void PagePutPicture(const uint32_t* pixels, int width, int height) { ZepPutPicture(pixels, width, height); }
void PageRenderer(const std::string& name) { ZepRenderer(name.c_str()); }
void PageGameEnded() { ZepEnded(); }
void PageStartFailed(const std::string& reason) { ZepFailed(reason.c_str()); }
bool PageUserActivated() { return ZepUserActivated() != 0; }
void PageKeepSaved() { ZepKeepSaved(); }
