// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the page asks of SDL before the game starts: the renderer, when the
// page names one (index.html, from "?renderer=webgl"). SDL's software
// renderer draws otherwise (Machine.cpp), and also when WebGL is missing.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (Module['zepRenderDriver']) ENV['SDL_RENDER_DRIVER'] = Module['zepRenderDriver'];
});
