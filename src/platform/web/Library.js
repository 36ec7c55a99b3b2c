// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// SDL built outside Emscripten's ports calls these two from its own
// JavaScript (the sound output) without declaring them: pulled in here.
mergeInto(LibraryManager.library, {
  zep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  zep_sdl_helpers: function () {},
});
