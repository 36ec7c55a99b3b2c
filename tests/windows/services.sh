#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The Windows services (src/platform/win32/) checked by zep-win32-tests.exe
# under Wine, in a private prefix: reading, the atomic save with a fault at
# each step, killed after each step, two processes taking turns, Ctrl-C and
# Ctrl-Break held until the file is whole, a scanner holding the file,
# links, the folders, the program's folder named with non-ASCII letters, the
# clock and the GPU question. What Wine does not model (symbolic links,
# access rules, a read-only file refusing to be replaced) the program says
# in "note:" lines.
#   services.sh BUILD_WINDOWS
set -u
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd)
wn_begin services

# The program in a folder named with letters from three scripts.
folder="$WN_WORK/Zé Ünïcødé 游戏"
mkdir -p "$folder" "$WN_WORK/scratch" "$WN_WORK/locked" || wn_fail "cannot make the folders"
cp "$build/zep-win32-tests.exe" "$folder/" || wn_fail "no zep-win32-tests.exe in $build"
printf marker >"$folder/marker.txt"
wn_lock_folder "$WN_WORK/locked"
gpu=0
if ls /dev/dri/renderD* >/dev/null 2>&1; then gpu=1; fi

expected=$(wn_winpath "$folder")
locked=$(wn_winpath "$WN_WORK/locked")
[ -n "$expected" ] && [ -n "$locked" ] || wn_fail "winepath gave no Windows paths"
status=0
(cd "$WN_WORK/scratch" && wine "$folder/zep-win32-tests.exe" check "$expected" "$locked" "$gpu") || status=$?
[ "$status" -eq 0 ] || wn_fail "zep-win32-tests.exe exited with status $status"
wn_ok "the Windows services"
