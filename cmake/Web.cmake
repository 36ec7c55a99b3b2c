# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The browser build (cmake/web-toolchain.cmake):
#   zep.js, zep.wasm, zep.data  the game for the page: its images and music
#                               preloaded into the page's file system (/game),
#                               the best scores on IndexedDB (/saved)
#   zep-<version>-web/          the page as it is served: index.html, the
#                               three files above and the licence texts
#   zep-<version>-web.zip       that folder, zipped (make web copies it to dist/)
#   zep-headless.js (.wasm)     the headless runner for node, on the real
#                               file system; `zep-headless` runs it
set(ZEP_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(ZEP_WEB_JS ${ZEP_WEB_DIR}/Storage.js ${ZEP_WEB_DIR}/Environment.js)

# The saved folder's lock is the browser's (FolderLock.cpp). (SDL2Config of
# scripts/port-deps brings the two JavaScript functions SDL's sound needs.)
set(ZEP_WEB_LINK_OPTIONS
  -Wl,--wrap=flock
  -sALLOW_MEMORY_GROWTH=1)

target_link_options(zep PRIVATE ${ZEP_WEB_LINK_OPTIONS}
  -sENVIRONMENT=web
  "SHELL:--pre-js ${ZEP_WEB_DIR}/Storage.js"
  "SHELL:--pre-js ${ZEP_WEB_DIR}/Environment.js"
  -lidbfs.js -lGL
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/Images@/game/Images"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/main.ogg@/game/main.ogg")
set_target_properties(zep PROPERTIES LINK_DEPENDS "${ZEP_WEB_JS};${ZEP_ASSETS}")
add_dependencies(zep zep-assets)

# The runner for node: the same program as the native zep-headless.
add_executable(zep-headless tools/Headless.cpp)
target_link_libraries(zep-headless PRIVATE zepcore)
target_link_options(zep-headless PRIVATE ${ZEP_WEB_LINK_OPTIONS}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
file(WRITE ${CMAKE_BINARY_DIR}/zep-headless
  "#!/bin/sh\n"
  "# The headless runner built for node (zep-headless.js); arguments as the native one's.\n"
  "exec node --no-experimental-fetch \"$(dirname \"$0\")/zep-headless.js\" \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/zep-headless
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The page's package: exactly what a web server needs, and the licences of
# everything compiled into it (the libraries' from scripts/port-deps, and
# Emscripten's, whose runtime, C and C++ libraries are in zep.js and zep.wasm).
set(ZEP_WEB_NAME zep-${PROJECT_VERSION}-web)
set(ZEP_WEB_STAGE ${CMAKE_BINARY_DIR}/${ZEP_WEB_NAME})
set(ZEP_WEB_ZIP ${CMAKE_BINARY_DIR}/${ZEP_WEB_NAME}.zip)
set(ZEP_EMSCRIPTEN_COPYRIGHT /usr/share/doc/emscripten/copyright)
file(GLOB ZEP_PORT_LICENCES ${ZEP_PORT_PREFIX}/licences/*.txt)
add_custom_command(OUTPUT ${ZEP_WEB_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZEP_WEB_STAGE} ${ZEP_WEB_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_WEB_STAGE}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${ZEP_WEB_DIR}/index.html
    ${CMAKE_BINARY_DIR}/zep.js ${CMAKE_BINARY_DIR}/zep.wasm ${CMAKE_BINARY_DIR}/zep.data ${ZEP_WEB_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${ZEP_WEB_STAGE}/licences/ZEP.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${ZEP_PORT_LICENCES} ${ZEP_WEB_STAGE}/licences/
  COMMAND ${CMAKE_COMMAND} -E copy ${ZEP_EMSCRIPTEN_COPYRIGHT} ${ZEP_WEB_STAGE}/licences/emscripten.txt
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZEP_WEB_ZIP} --format=zip --mtime=2026-01-01 ${ZEP_WEB_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS zep ${ZEP_WEB_DIR}/index.html ${CMAKE_SOURCE_DIR}/LICENSE ${ZEP_PORT_LICENCES}
  COMMENT "Packing the page into ${ZEP_WEB_NAME}.zip")
add_custom_target(zep-web-package ALL DEPENDS ${ZEP_WEB_ZIP})
