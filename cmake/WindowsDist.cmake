# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# cmake -P script behind the windows-dist target: lays out the game folder
# (the build's install rules, the program stripped of its debug
# information), zips it, lists its files for the installer and runs makensis.
# Variables: BUILD STAGE DIST NAME VERSION VERSION_QUAD NSI ICON ZIP MAKENSIS.
cmake_minimum_required(VERSION 3.25)
foreach(tool ZIP MAKENSIS)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "${name} is missing (scripts/install-deps --test installs it)")
  endif()
endforeach()

set(folder ${STAGE}/ZEP)
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${folder} --strip
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()
file(MAKE_DIRECTORY ${DIST})

# The zip: the folder ZEP/ and everything in it, without the stage's own
# owners and extra time stamps.
file(REMOVE ${DIST}/${NAME}.zip)
execute_process(COMMAND ${ZIP} -q -X -r -9 ${DIST}/${NAME}.zip ZEP WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zip failed")
endif()

# The installer's lists: every file and folder of the game folder, to
# install and (in reverse, folders last) to remove, so that the uninstaller
# removes exactly what was installed and nothing else (a player's
# highscore.ini beside a per-user install stays, and so does its folder).
file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
list(SORT files)
set(install "")
set(remove "")
set(folders "")
foreach(file ${files})
  string(REPLACE "/" "\\" windows "${file}")
  get_filename_component(dir "${file}" DIRECTORY)
  if(dir)
    string(REPLACE "/" "\\" windows_dir "${dir}")
    if(NOT dir IN_LIST folders)
      list(APPEND folders "${dir}")
    endif()
    string(APPEND install "SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
  else()
    string(APPEND install "SetOutPath \"$INSTDIR\"\n")
  endif()
  string(APPEND install "File \"${STAGE}/ZEP/${file}\"\n")
  string(APPEND remove "Delete \"$INSTDIR\\${windows}\"\n")
endforeach()
list(REVERSE folders)
foreach(dir ${folders})
  string(REPLACE "/" "\\" windows_dir "${dir}")
  string(APPEND remove "RMDir \"$INSTDIR\\${windows_dir}\"\n")
endforeach()
file(WRITE ${STAGE}/install-files.nsh "${install}SetOutPath \"$INSTDIR\"\n")
file(WRITE ${STAGE}/remove-files.nsh "${remove}")

# The size Apps & features shows, in KiB.
set(bytes 0)
foreach(file ${files})
  file(SIZE ${folder}/${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")

file(REMOVE ${DIST}/${NAME}-setup.exe)
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD
                  -DVERSION=${VERSION} -DVERSION_QUAD=${VERSION_QUAD} -DSTAGE=${STAGE} -DICON=${ICON}
                  -DSIZE_KIB=${kib} -DOUTFILE=${DIST}/${NAME}-setup.exe ${NSI}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis failed")
endif()
foreach(made ${NAME}.zip ${NAME}-setup.exe)
  file(SIZE ${DIST}/${made} size)
  message(STATUS "${DIST}/${made}: ${size} bytes")
endforeach()
