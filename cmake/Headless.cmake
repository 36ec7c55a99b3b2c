# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# zep-headless: the real game on the headless platform, driven by a script
# (tests/runner/ replays games with it); and the frame-cost benchmark's
# programs (bench/run). Built beside zep in the build folder's root.
add_executable(zep-headless tools/Headless.cpp)
target_link_libraries(zep-headless PRIVATE zepcore)
add_dependencies(zep-headless zep-assets)

# The cost of the worst play frame, a typical one and the menu, against the
# same drawing done by a plain loop.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/FrameBench.cpp)
  add_executable(zep-frame-bench bench/FrameBench.cpp)
  target_link_libraries(zep-frame-bench PRIVATE zepcore)
  add_dependencies(zep-frame-bench zep-assets)
endif()

# Bare SDL start-up to a first present, the yardstick for the game's start-up.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/BareSdl.cpp)
  add_executable(zep-bare-sdl bench/BareSdl.cpp src/platform/${ZEP_SYSTEM}/Machine.cpp)
  target_link_libraries(zep-bare-sdl PRIVATE SDL2::SDL2)
  # The same renderer choice as the game makes (platform/Machine.h).
  target_include_directories(zep-bare-sdl PRIVATE src)
endif()

# Preloaded into the real game under Xvfb by bench/run: counts its presents.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/PresentCount.cpp)
  add_library(zep-bench-presents MODULE bench/PresentCount.cpp)
  target_link_libraries(zep-bench-presents PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(zep-bench-presents PROPERTIES PREFIX "" OUTPUT_NAME "zep-bench-presents")
endif()

# Preloaded into the real game under Xvfb by bench/latency: timestamps key
# presses taken, presents and steps.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/LatencyProbe.cpp)
  add_library(zep-bench-latency MODULE bench/LatencyProbe.cpp)
  target_link_libraries(zep-bench-latency PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})
  set_target_properties(zep-bench-latency PROPERTIES PREFIX "" OUTPUT_NAME "zep-bench-latency")
endif()

# The machine's own lateness in waking a 60 Hz sleeper (bench/RESULTS.md).
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/WakeLateness.cpp)
  add_executable(zep-wake-lateness bench/WakeLateness.cpp)
endif()
