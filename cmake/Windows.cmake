# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The Windows build (cross-built with MinGW-w64, see the "windows" preset):
# zep.exe, a GUI program with its icon, version information and manifest,
# linked statically so it needs nothing but Windows' own DLLs; the headless
# runner and the tests of the Windows services, which the Linux test suite
# runs under Wine; the game folder as `cmake --install` lays it out; and the
# zip and installer made from that folder (target windows-dist).

# main() is the game's own; SDL's WinMain wrapper is not wanted.
target_compile_definitions(zepcore PUBLIC SDL_MAIN_HANDLED)
# Timers (winmm), known folders (shell32, ole32), access rules (advapi32).
target_link_libraries(zepcore PUBLIC winmm shell32 ole32 advapi32)

# --- Resources ------------------------------------------------------------------
set(ZEP_WINDOWS_DATA ${CMAKE_SOURCE_DIR}/data/windows)
set(ZEP_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
string(REPLACE "." "," ZEP_VERSION_COMMAS "${ZEP_VERSION_QUAD}")
set(ZEP_RC_MANIFEST ${CMAKE_BINARY_DIR}/generated/zep.manifest)
set(ZEP_RC_ICON ${CMAKE_BINARY_DIR}/icons/zep.ico)
configure_file(${ZEP_WINDOWS_DATA}/zep.manifest.in ${ZEP_RC_MANIFEST} @ONLY)
set(ZEP_RC_DEFINES "#define ZEP_GAME 1")
configure_file(${ZEP_WINDOWS_DATA}/zep.rc.in ${CMAKE_BINARY_DIR}/generated/zep.rc @ONLY)
set(ZEP_RC_DEFINES "")
configure_file(${ZEP_WINDOWS_DATA}/zep.rc.in ${CMAKE_BINARY_DIR}/generated/tool.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/zep.rc PROPERTIES
  OBJECT_DEPENDS "${ZEP_RC_MANIFEST};${ZEP_RC_ICON}")
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/tool.rc PROPERTIES OBJECT_DEPENDS "${ZEP_RC_MANIFEST}")

# --- Programs ---------------------------------------------------------------------
# The game: no console window.
target_sources(zep PRIVATE ${CMAKE_BINARY_DIR}/generated/zep.rc)
set_target_properties(zep PROPERTIES WIN32_EXECUTABLE TRUE)

# The headless runner (console), which the Linux tests run under Wine to
# replay the same games as the Linux runner.
if(NOT TARGET zep-headless)
  add_executable(zep-headless tools/Headless.cpp)
  target_link_libraries(zep-headless PRIVATE zepcore)
  add_dependencies(zep-headless zep-assets)
endif()
target_sources(zep-headless PRIVATE ${CMAKE_BINARY_DIR}/generated/tool.rc)

# Checks of the Windows services that only Windows (or Wine) can run.
add_executable(zep-win32-tests tests/windows/Win32Test.cpp ${CMAKE_BINARY_DIR}/generated/tool.rc)
target_link_libraries(zep-win32-tests PRIVATE zepcore)

foreach(program zep zep-headless zep-win32-tests)
  # Everything in: GCC's runtime, winpthreads, SDL and the codecs.
  target_link_options(${program} PRIVATE -static)
endforeach()

# --- The game folder -----------------------------------------------------------------
# `cmake --install build-windows --prefix FOLDER` lays out what players get:
# the program, its images and music, a short README.txt, the licence and the
# licence of every library linked in (the dependency prefix's licences/).
install(TARGETS zep RUNTIME DESTINATION .)
set(ZEP_INSTALL_IMAGES ${ZEP_ASSETS})
list(FILTER ZEP_INSTALL_IMAGES INCLUDE REGEX "/Images/[^/]+\\.png$")
install(FILES ${ZEP_INSTALL_IMAGES} DESTINATION Images)
install(FILES ${CMAKE_BINARY_DIR}/main.ogg DESTINATION .)
if(NOT ZEP_PORT_PREFIX OR NOT IS_DIRECTORY "${ZEP_PORT_PREFIX}/licences")
  message(FATAL_ERROR "The Windows build needs ZEP_PORT_PREFIX with its licences/ (scripts/port-deps windows)")
endif()
file(GLOB ZEP_LIBRARY_LICENCES CONFIGURE_DEPENDS ${ZEP_PORT_PREFIX}/licences/*.txt)
# Texts for Notepad: CRLF line ends, made when CMake configures.
set(ZEP_WINDOWS_TEXTS
  "${ZEP_WINDOWS_DATA}/README.txt=README.txt"
  "${CMAKE_SOURCE_DIR}/LICENSE=LICENSE.txt")
foreach(licence ${ZEP_LIBRARY_LICENCES})
  get_filename_component(name ${licence} NAME)
  list(APPEND ZEP_WINDOWS_TEXTS "${licence}=licences/${name}")
endforeach()
set(ZEP_TEXTS_DIR ${CMAKE_BINARY_DIR}/texts)
foreach(pair ${ZEP_WINDOWS_TEXTS})
  string(REGEX REPLACE "=.*" "" from "${pair}")
  string(REGEX REPLACE ".*=" "" to "${pair}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(old "")
  if(EXISTS ${ZEP_TEXTS_DIR}/${to})
    file(READ ${ZEP_TEXTS_DIR}/${to} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${ZEP_TEXTS_DIR}/${to} "${text}")
  endif()
endforeach()
install(DIRECTORY ${ZEP_TEXTS_DIR}/ DESTINATION .)

# --- The zip and the installer ---------------------------------------------------------
# dist/zep-VERSION-windows-x86_64.zip holds the folder ZEP/; the installer,
# dist/zep-VERSION-windows-x86_64-setup.exe, is made by Debian's NSIS from
# the same folder (data/windows/zep.nsi).
set(ZEP_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Where the zip and the installer go")
set(ZEP_PACKAGE_NAME zep-${PROJECT_VERSION}-windows-x86_64)
set(ZEP_STAGE ${CMAKE_BINARY_DIR}/stage)
find_program(ZEP_ZIP zip)
find_program(ZEP_MAKENSIS makensis)
add_custom_target(windows-dist
  COMMAND ${CMAKE_COMMAND}
    -DBUILD=${CMAKE_BINARY_DIR} -DSTAGE=${ZEP_STAGE} -DDIST=${ZEP_DIST_DIR} -DNAME=${ZEP_PACKAGE_NAME}
    -DVERSION=${PROJECT_VERSION} -DVERSION_QUAD=${ZEP_VERSION_QUAD} -DNSI=${ZEP_WINDOWS_DATA}/zep.nsi
    -DICON=${ZEP_RC_ICON} -DZIP=${ZEP_ZIP} -DMAKENSIS=${ZEP_MAKENSIS}
    -P ${CMAKE_SOURCE_DIR}/cmake/WindowsDist.cmake
  VERBATIM
  COMMENT "Making ${ZEP_PACKAGE_NAME}.zip and ${ZEP_PACKAGE_NAME}-setup.exe")
add_dependencies(windows-dist zep zep-assets)

# The tests of all this, run under Wine.
include(${CMAKE_SOURCE_DIR}/tests/windows/Tests.cmake)
