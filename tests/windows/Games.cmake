# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The maker of the long games the Windows tests replay with both runners
# (tests/windows/replay.sh): a program of this machine's build.
add_executable(zep-make-games ${CMAKE_CURRENT_LIST_DIR}/MakeGames.cpp)
target_link_libraries(zep-make-games PRIVATE zepcore)
add_dependencies(zep-make-games zep-assets)
