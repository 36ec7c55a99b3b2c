# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# Cross-compiles ZEP for 64-bit Windows with Debian's MinGW-w64 compilers
# (the POSIX-threads flavour, for std::thread and friends).
#
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
#         -DZEP_PORT_PREFIX="$(scripts/port-deps windows)"
#
# ZEP_PORT_PREFIX is the folder scripts/port-deps fills with the static SDL2,
# zlib, libpng, libogg and libvorbis. It may come as a cache variable or from
# the environment; CMake re-reads this file for its compile checks without the
# cache, so the value is also handed on through the environment.
# Headers, libraries, CMake packages and pkg-config modules are looked for in
# that prefix and in the MinGW-w64 system folder only, never in the host's.
# Programs built for Windows run on this machine through Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEP_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEP_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEP_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEP_MINGW_HOST}-windres)

if(NOT ZEP_PORT_PREFIX AND DEFINED ENV{ZEP_PORT_PREFIX})
  set(ZEP_PORT_PREFIX "$ENV{ZEP_PORT_PREFIX}")
endif()
if(ZEP_PORT_PREFIX)
  if(NOT IS_DIRECTORY "${ZEP_PORT_PREFIX}")
    message(FATAL_ERROR "ZEP_PORT_PREFIX is not a folder: ${ZEP_PORT_PREFIX} "
                        "(make it with scripts/port-deps windows)")
  endif()
  set(ZEP_PORT_PREFIX "${ZEP_PORT_PREFIX}" CACHE PATH
      "Static Windows libraries built by scripts/port-deps windows")
  set(ENV{ZEP_PORT_PREFIX} "${ZEP_PORT_PREFIX}")
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEP_PORT_PREFIX)
endif()

# The prefix comes first so its zlib wins over anything in the MinGW folder.
set(CMAKE_FIND_ROOT_PATH ${ZEP_PORT_PREFIX} /usr/${ZEP_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's modules and nothing of the host's.
if(ZEP_PORT_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZEP_PORT_PREFIX}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ZEP_MINGW_HOST}/lib/pkgconfig")
endif()
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Debian's "wine" runs 64-bit programs through wine64 when no 32-bit Wine is
# installed. WINEDEBUG=-all also quiets its hint about the missing wine32.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all wine)
