# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# `cmake --install BUILD --prefix P`: the game keeps its program, images and
# music together in P/lib/zep/ (start-up finds them beside the real program
# file), with a launcher link in P/bin, a desktop entry, AppStream metainfo,
# icons and a man page. The tools and test programs stay in the build folder.

# Both folders are relative to the prefix. A Debian package puts the game in
# lib/games/zep and the launcher in games (see debian/rules).
set(ZEP_INSTALL_GAME_DIR "lib/zep" CACHE STRING "Folder of the program, its images and music")
set(ZEP_INSTALL_LAUNCHER_DIR "bin" CACHE STRING "Folder of the launcher link")
set(ZEP_DATA_DIR "${CMAKE_SOURCE_DIR}/data")

install(TARGETS zep RUNTIME DESTINATION "${ZEP_INSTALL_GAME_DIR}")

# The drawn images and the music, from the same list the asset step makes.
set(ZEP_INSTALL_IMAGES ${ZEP_ASSETS})
list(FILTER ZEP_INSTALL_IMAGES INCLUDE REGEX "/Images/[^/]+\\.png$")
set(ZEP_INSTALL_MUSIC ${ZEP_ASSETS})
list(FILTER ZEP_INSTALL_MUSIC INCLUDE REGEX "\\.ogg$")
install(FILES ${ZEP_INSTALL_IMAGES} DESTINATION "${ZEP_INSTALL_GAME_DIR}/Images")
install(FILES ${ZEP_INSTALL_MUSIC} DESTINATION "${ZEP_INSTALL_GAME_DIR}")

# The launcher, e.g. P/bin/zep -> ../lib/zep/zep: relative, so the tree can be
# moved or staged under DESTDIR; the game resolves the link to find its
# folder. The link is made in the build folder and installed like any other
# file, so the install manifest lists it under its final path.
file(RELATIVE_PATH ZEP_LAUNCHER_TARGET
  "/prefix/${ZEP_INSTALL_LAUNCHER_DIR}" "/prefix/${ZEP_INSTALL_GAME_DIR}/zep")
set(ZEP_LAUNCHER "${CMAKE_BINARY_DIR}/launcher/zep")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/launcher")
file(CREATE_LINK "${ZEP_LAUNCHER_TARGET}" "${ZEP_LAUNCHER}" SYMBOLIC)
install(FILES "${ZEP_LAUNCHER}" DESTINATION "${ZEP_INSTALL_LAUNCHER_DIR}")

install(FILES "${ZEP_DATA_DIR}/zep.desktop" DESTINATION share/applications)
install(FILES "${ZEP_DATA_DIR}/org.example.zep.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${ZEP_DATA_DIR}/zep.6" DESTINATION share/man/man6)

# The generator draws the launcher icons along with the other assets.
foreach(size 48 64 128 256)
  install(FILES "${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/zep.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps")
endforeach()
