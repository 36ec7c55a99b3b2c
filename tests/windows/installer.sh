#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The installer, run silently under Wine in a private prefix, once for all
# users and once for the current user:
#   - every file of the game folder is installed, byte for byte, with the
#     uninstaller, the Start-menu shortcut and the Apps & features entry;
#   - the game starts from the shortcut (as Explorer starts it) and EXIT
#     ends it with status 0;
#   - for all users the program's folder takes no new files (made so here:
#     Wine would let root write anywhere), so a win (the runner's win case,
#     played by zep-headless.exe in the installed folder) lands in
#     %APPDATA%\ZEP\highscore.ini, and the game started from the shortcut
#     then shows it; for the current user it lands beside the program;
#   - the uninstaller removes every file it installed, the shortcut and the
#     entry, and leaves both score files.
#   installer.sh BUILD_WINDOWS SETUP_EXE OUTPUT_FOLDER
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../realwindow/lib.sh"
. "$here/lib.sh"
build=$(cd "$1" && pwd)
setup=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
[ -f "$setup" ] || { echo "FAIL: no installer at $2 (make windows makes it)" >&2; exit 1; }
stage=$build/stage/ZEP
[ -d "$stage" ] || { echo "FAIL: no game folder at $stage (make windows lays it out)" >&2; exit 1; }
rw_begin windows-installer "$build/zep.exe" "$3"
wn_begin windows-installer
rw_start_x
unset SDL_RENDER_DRIVER SDL_VIDEODRIVER

key='Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEP'
appdata=$WN_USER_DIR/AppData/Roaming
expected_files=$( (cd "$stage" && find . -type f | sed 's#^\./##'; echo uninstall.exe) | sort)

# The files under folder $1, relative, sorted.
files_in() {
    (cd "$1" && find . -type f | sed 's#^\./##' | sort)
}

# Runs the game from shortcut $1 (a Windows path) as the shell does, shows
# the menu, keeps its picture as $2.png, and ends it with EXIT. (The shell
# gives no handle of what a shortcut starts: the game's process is found by
# its window.)
play_from_shortcut() {
    local shortcut=$1 name=$2 pid
    env SDL_AUDIODRIVER=dummy wine start "$shortcut" >"$RW_WORK/start.out" 2>&1 ||
        rw_fail "wine start $shortcut failed: $(cat "$RW_WORK/start.out")"
    RW_WID=""
    find_game() { RW_WID=$(xdotool search --onlyvisible --name '^ZEP$' 2>/dev/null | head -n 1); [ -n "$RW_WID" ]; }
    rw_until find_game || rw_fail "no window named ZEP from the shortcut $shortcut"
    pid=$(xdotool getwindowpid "$RW_WID")
    if [ -z "$pid" ] || ! grep -q 'zep\.exe' "/proc/$pid/cmdline" 2>/dev/null; then
        rw_fail "the window is not zep.exe's ($pid)"
    fi
    rw_mouse 780 380
    sleep 0.4
    menu_shown() { [ "$(rw_count_colour "$(rw_shot "$name")" 480x64+0+256 255,255,255)" -gt 5000 ]; }
    rw_until menu_shown || rw_fail "the game started from $shortcut showed no menu"
    rw_keep "$(rw_shot "$name")" >/dev/null
    cp "$RW_WORK/$name.png" "$RW_WORK/kept-$name.png"
    rw_click 50 560
    gone() { [ ! -e "/proc/$pid" ] || [ "$(rw_proc_state "$pid")" = Z ]; }
    rw_until gone || rw_fail "EXIT did not end the game started from the shortcut"
    rw_window_gone || rw_fail "a ZEP window is left"
}

# A won game of EASY played by the Windows runner in installed folder $1.
win_in() {
    local dir
    dir=$(wn_winpath "$1")
    wine "$build/zep-headless.exe" --dir "$dir" --input "$(wn_winpath "$here/../runner/cases/win.in")" \
        --seed 1 --frames 260 >"$RW_WORK/runner.out" 2>&1 || rw_fail "the runner failed: $(cat "$RW_WORK/runner.out")"
}

# check_installed MODE FOLDER SHORTCUT ROOT
check_installed() {
    local mode=$1 folder=$2 shortcut=$3 root=$4
    [ "$(files_in "$folder")" = "$expected_files" ] ||
        rw_fail "$mode: installed files differ: $(diff <(echo "$expected_files") <(files_in "$folder") | head -n 6)"
    local f
    while read -r f; do
        [ "$f" = uninstall.exe ] || cmp -s "$stage/$f" "$folder/$f" || rw_fail "$mode: $f is not the file shipped"
    done <<<"$expected_files"
    [ -f "$shortcut" ] || rw_fail "$mode: no Start-menu shortcut at $shortcut"
    local entry
    entry=$(wine reg query "$root\\$key" 2>/dev/null | tr -d '\r')
    echo "$entry" | grep -q 'DisplayName.*REG_SZ.*ZEP' || rw_fail "$mode: no Apps & features entry in $root: $entry"
    echo "$entry" | grep -q 'UninstallString.*uninstall.exe' || rw_fail "$mode: the entry names no uninstaller"
    rw_ok "$mode: $(echo "$expected_files" | wc -l) files in place, shortcut, Apps & features entry in $root"
}

# uninstall MODE FOLDER SHORTCUT ROOT: runs the uninstaller silently (it
# goes on from a copy of itself, so the whole prefix is waited for).
uninstall() {
    local mode=$1 folder=$2 shortcut=$3 root=$4
    wine "$folder/uninstall.exe" /S >"$RW_WORK/uninstall.out" 2>&1 || rw_fail "$mode: the uninstaller failed"
    wineserver -w
    local left=""
    [ -d "$folder" ] && left=$(files_in "$folder" | grep -vx highscore.ini)
    [ -z "$left" ] || rw_fail "$mode: the uninstaller left: $left"
    [ ! -e "$shortcut" ] || rw_fail "$mode: the shortcut is still there"
    ! wine reg query "$root\\$key" >/dev/null 2>&1 || rw_fail "$mode: the Apps & features entry is still there"
}

# --- For all users ----------------------------------------------------------------
wine "$setup" /S /AllUsers >"$RW_WORK/setup.out" 2>&1 || rw_fail "the installer (all users) failed: $(cat "$RW_WORK/setup.out")"
wineserver -w
folder="$WINEPREFIX/drive_c/Program Files/ZEP"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZEP.lnk"
check_installed "all users" "$folder" "$shortcut" HKLM
# Program Files refuses a player's new files.
wn_lock_folder "$folder"
play_from_shortcut 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\ZEP.lnk' menu-before
rw_ok "all users: the game starts from the shortcut and ends with EXIT"
win_in "$folder"
cmp -s "$appdata/ZEP/highscore.ini" "$here/../runner/expected/win.highscore.ini" ||
    rw_fail "all users: the win did not land in %APPDATA%\\ZEP\\highscore.ini"
[ "$(files_in "$folder")" = "$expected_files" ] || rw_fail "all users: the win wrote into Program Files"
play_from_shortcut 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\ZEP.lnk' menu-after
n=$(rw_count_differences "$RW_WORK/kept-menu-before.png" "$RW_WORK/kept-menu-after.png" 800x64+0+0)
[ "$n" -gt 0 ] 2>/dev/null || rw_fail "all users: the menu's EASY record did not change after the win ($n)"
rw_ok "all users: the win is in %APPDATA%\\ZEP\\highscore.ini, and the menu shows it"
wn_unlock_folder "$folder"
uninstall "all users" "$folder" "$shortcut" HKLM
[ ! -e "$folder" ] || rw_fail "all users: the program's folder is still there"
[ -f "$appdata/ZEP/highscore.ini" ] || rw_fail "all users: the uninstaller took the player's scores"
rw_ok "all users: uninstalled, every installed file gone, the player's scores kept"

# --- For the current user -----------------------------------------------------------
wine "$setup" /S /CurrentUser >"$RW_WORK/setup.out" 2>&1 ||
    rw_fail "the installer (current user) failed: $(cat "$RW_WORK/setup.out")"
wineserver -w
folder="$WN_USER_DIR/AppData/Local/Programs/ZEP"
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/ZEP.lnk"
check_installed "current user" "$folder" "$shortcut" HKCU
play_from_shortcut "$(wn_winpath "$shortcut")" menu-user
rw_ok "current user: the game starts from the shortcut and ends with EXIT"
win_in "$folder"
cmp -s "$folder/highscore.ini" "$here/../runner/expected/win.highscore.ini" ||
    rw_fail "current user: the win did not land beside the program"
uninstall "current user" "$folder" "$shortcut" HKCU
[ "$(files_in "$folder")" = highscore.ini ] || rw_fail "current user: the player's scores beside the program are gone"
rw_ok "current user: uninstalled, every installed file gone, highscore.ini kept"
