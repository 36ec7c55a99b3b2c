# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# Builds ZEP for web browsers with Debian's Emscripten: Emscripten's own
# toolchain file (what emcmake passes), plus the static SDL2, zlib, libpng,
# libogg and libvorbis that scripts/port-deps builds for it.
#
#   ZEP_PORT_PREFIX=$(scripts/port-deps web) cmake --preset web
#
# ZEP_PORT_PREFIX may come as a cache variable or from the environment; CMake
# re-reads this file for its compile checks without the cache, so the value
# is also handed on through the environment. Libraries, headers, CMake
# packages and pkg-config modules are looked for in that prefix and in
# Emscripten's own system folder only, never in the host's.

execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE ZEP_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ZEP_EM_CONFIG)
if(NOT ZEP_EM_CONFIG EQUAL 0 OR NOT EXISTS "${ZEP_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "Emscripten is missing (scripts/install-deps --test installs it)")
endif()
# Emscripten's tools run on node and look for their modules (acorn and
# others) where Debian puts them.
set(ENV{NODE_PATH} "/usr/share/nodejs")
include("${ZEP_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

if(NOT ZEP_PORT_PREFIX AND DEFINED ENV{ZEP_PORT_PREFIX})
  set(ZEP_PORT_PREFIX "$ENV{ZEP_PORT_PREFIX}")
endif()
if(NOT ZEP_PORT_PREFIX OR NOT IS_DIRECTORY "${ZEP_PORT_PREFIX}")
  message(FATAL_ERROR "ZEP_PORT_PREFIX is not a folder: '${ZEP_PORT_PREFIX}' "
                      "(make it with: ZEP_PORT_PREFIX=$(scripts/port-deps web))")
endif()
set(ZEP_PORT_PREFIX "${ZEP_PORT_PREFIX}" CACHE PATH "Static web libraries built by scripts/port-deps web")
set(ENV{ZEP_PORT_PREFIX} "${ZEP_PORT_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEP_PORT_PREFIX)
# Before Emscripten's own folder, whose SDL2 package would download its port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${ZEP_PORT_PREFIX}")

set(ENV{PKG_CONFIG_LIBDIR} "${ZEP_PORT_PREFIX}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Programs built here run under node; fetch() in node would make
# Emscripten's runtime load the wasm wrongly, and emcmake's own choice
# passes an option this node no longer has.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)
