# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The PNG and Ogg Vorbis encoder shared by the tests and the fuzz seed maker.
add_library(zep-test-media STATIC tests/support/TestMedia.cpp)
target_include_directories(zep-test-media PUBLIC tests)
target_link_libraries(zep-test-media PUBLIC PNG::PNG PkgConfig::VORBISENC)

# Music files for the tests and benchmarks of the real program, and the
# check of what it played (tests/realwindow/music.sh, bench/run).
add_executable(zep-music-tool tests/support/MusicTool.cpp)
target_link_libraries(zep-music-tool PRIVATE zep-test-media PkgConfig::VORBISFILE)
