# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The Windows tests: the cross-built programs run under Wine on this Linux
# machine (`ctest --preset windows`, or `make test-windows`). Each starts
# its own X server where it needs one and works in a private Wine prefix.
# The replay needs the Linux build of this machine too (its runner and the
# game maker): the build that made the assets, ZEP_ASSET_GENERATOR's folder.
enable_testing()
get_filename_component(ZEP_NATIVE_BUILD "${ZEP_ASSET_GENERATOR}" DIRECTORY)
set(ZEP_WINDOWS_TESTS ${CMAKE_SOURCE_DIR}/tests/windows)
set(ZEP_WINDOWS_TEST_OUT ${CMAKE_BINARY_DIR}/test-output)

add_test(NAME windows.services COMMAND sh ${ZEP_WINDOWS_TESTS}/services.sh ${CMAKE_BINARY_DIR})
add_test(NAME windows.replay COMMAND sh ${ZEP_WINDOWS_TESTS}/replay.sh ${ZEP_NATIVE_BUILD} ${CMAKE_BINARY_DIR})
add_test(NAME windows.game
         COMMAND bash ${ZEP_WINDOWS_TESTS}/game.sh ${CMAKE_BINARY_DIR} ${ZEP_WINDOWS_TEST_OUT}/game)
# Needs the installer: the windows-dist target (make windows) makes it.
add_test(NAME windows.installer
         COMMAND bash ${ZEP_WINDOWS_TESTS}/installer.sh ${CMAKE_BINARY_DIR}
                 ${ZEP_DIST_DIR}/${ZEP_PACKAGE_NAME}-setup.exe ${ZEP_WINDOWS_TEST_OUT}/installer)
set_tests_properties(windows.services windows.replay windows.game windows.installer PROPERTIES
  TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS windows)
