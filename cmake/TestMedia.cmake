# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The PNG and Ogg Vorbis encoder shared by the tests and the fuzz seed maker.
add_library(zep-test-media STATIC tests/support/TestMedia.cpp)
target_include_directories(zep-test-media PUBLIC tests)
target_link_libraries(zep-test-media PUBLIC PNG::PNG PkgConfig::VORBISENC)
