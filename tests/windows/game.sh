#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The real zep.exe under Wine, in a private X server, as a player meets it:
# started from a folder named with non-ASCII letters (from another current
# folder), with SDL_RENDER_DRIVER unset: the window titled ZEP is 800 x 600
# and drawn by SDL's software renderer (no Direct3D or OpenGL library
# mapped, where the host has no GPU); START GAME by a click, a key moves the
# board, Escape back to the menu, EXIT ends it with status 0. Then the
# broken images: the game shows the one-line reason in a message box,
# writes it to stderr and exits with status 1 once the box is closed.
# Screenshots are kept in OUTPUT_FOLDER.
#   game.sh BUILD_WINDOWS OUTPUT_FOLDER
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../realwindow/lib.sh"
. "$here/lib.sh"
build=$(cd "$1" && pwd)
rw_begin windows-game "$build/zep.exe" "$2"
wn_begin windows-game

game="$RW_WORK/Zé Ünïcødé 游戏"
wn_copy_game "$game" "$build"
rw_start_x
unset SDL_RENDER_DRIVER SDL_VIDEODRIVER

# Start-up to the window, measured (not judged): the first start in this
# prefix, so with Wine's own start-up; a second one further down.
window_up() { xdotool search --onlyvisible --name '^ZEP$' >/dev/null 2>&1; }
timed_start() { # folder, then NAME=VALUE settings; sets SECONDS_TO_WINDOW
    local started shown
    started=$(date +%s.%N)
    wn_start_zep "$game/zep.exe" "$@"
    RW_WAIT=30 rw_until window_up || rw_fail "no window within 30 s: $(cat "$RW_WORK/zep.out")"
    shown=$(date +%s.%N)
    SECONDS_TO_WINDOW=$(awk -v a="$started" -v b="$shown" 'BEGIN { printf "%.2f", b - a }')
}
timed_start "$RW_WORK"
first=$SECONDS_TO_WINDOW
rw_wait_window

white=255,255,255
choose_band=480x64+0+256
menu_shown() { [ "$(rw_count_colour "$(rw_shot menu)" $choose_band $white)" -gt 5000 ]; }
rw_until menu_shown || rw_fail "the menu's CHOOSE GAMEMODE line never showed"
menu=$(rw_shot menu) || exit 1
rw_keep "$menu"
[ "$(identify -format %wx%h "$menu")" = 800x600 ] || rw_fail "the window is $(identify -format %wx%h "$menu")"
[ "$(xdotool getwindowname "$RW_WID")" = ZEP ] || rw_fail "the window is named '$(xdotool getwindowname "$RW_WID")'"
rw_ok "window ZEP, 800 x 600, menu drawn, from a folder named $(basename "$game")"

# The renderer: SDL's software one unless the host has a GPU (Machine.cpp).
libraries=$(wn_mapped_libraries "$RW_ZEP_PID")
hardware=$(echo "$libraries" | grep -iE '^(d3d9|d3d11|wined3d|opengl32)\.dll$|^libGL' | tr '\n' ' ')
if ls /dev/dri/renderD* >/dev/null 2>&1; then
    [ -n "$hardware" ] || rw_fail "the host has a GPU, yet no Direct3D library is mapped"
    rw_ok "hardware renderer on a host with a GPU ($hardware)"
else
    [ -z "$hardware" ] || rw_fail "no GPU here, yet the game mapped $hardware"
    rw_ok "software renderer: no Direct3D or OpenGL library mapped"
fi

hud_blue=49,49,254
rw_click 50 500
playing() {
    local shot
    shot=$(rw_shot play) || return 1
    [ "$(rw_count_colour "$shot" 800x60+0+540 $hud_blue 6)" -gt 1000 ] &&
        [ "$(rw_count_colour "$shot" $choose_band $white)" -lt 500 ]
}
rw_until playing || rw_fail "START GAME did not show the play screen"
rw_ok "START GAME: the board and the HUD"

# The board stands still until a key is pressed; then it moves under the
# figure (compared away from the figure, its sparks and the HUD).
# A shot taken while Wine copies a picture to the X server can catch half of
# it (seen on a loaded machine), so a pair that differs is taken again: a
# board that really moves differs in every pair.
board=300x200+0+60
for try in 1 2 3; do
    sleep 0.5
    still=$(rw_shot still-1) && sleep 0.3 && still2=$(rw_shot still-2) || exit 1
    n=$(rw_count_differences "$still" "$still2" $board)
    [ "$n" = 0 ] && break
    echo "note: the board differed by $n pixels between two shots (try $try)"
done
[ "$n" = 0 ] || rw_fail "the board moved by itself ($n pixels, in three pairs of shots)"
rw_key s 0.15
sleep 0.4
moved=$(rw_shot moved) || exit 1
rw_keep "$still" && rw_keep "$moved"
n=$(rw_count_differences "$still" "$moved" $board)
[ "$n" -gt 2000 ] 2>/dev/null || rw_fail "S did not move the board ($n pixels changed)"
rw_ok "S moved the board ($n pixels of the corner changed)"

rw_key Escape 0.2
back() { [ "$(rw_count_colour "$(rw_shot menu-again)" $choose_band $white)" -gt 5000 ]; }
rw_until back || rw_fail "Escape did not bring back the menu"
rw_ok "Escape: the menu"

rw_click 50 560
rw_wait_exit 20
[ "$RW_STATUS" -eq 0 ] || rw_fail "EXIT ended zep.exe with status $RW_STATUS: $(cat "$RW_WORK/zep.out")"
rw_window_gone || rw_fail "a ZEP window is still there after EXIT"
rw_ok "EXIT: status 0, window gone"

# A renderer named in SDL_RENDER_DRIVER is SDL's choice: Direct3D shows up
# in the process (so the software check above can tell the two apart).
timed_start "$RW_WORK" SDL_RENDER_DRIVER=direct3d
echo "start-up to window under Wine: $first s the first time in a fresh prefix, $SECONDS_TO_WINDOW s the next (Direct3D)"
rw_wait_window
rw_until sh -c "grep -qi 'd3d9.dll' /proc/$RW_ZEP_PID/maps" || rw_fail "SDL_RENDER_DRIVER=direct3d mapped no d3d9.dll"
rw_kill "$RW_ZEP_PID"
RW_ZEP_PID=""
rw_ok "SDL_RENDER_DRIVER=direct3d: Direct3D in use"

# --- Broken images ------------------------------------------------------------------
# Each: the reason in a message box titled ZEP (closed with Return here) and
# on stderr, status 1.
png_huge_size() {
    printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\001\206\240\000\001\206\240\010\002\000\000\000\047\060\234\237\000\000\000\000IEND\256\102\140\202'
}
for how in missing empty truncated text huge-size folder; do
    broken="$RW_WORK/broken"
    rm -rf "$broken"
    wn_copy_game "$broken" "$build"
    f="$broken/Images/tileGOAL.png"
    case $how in
    missing) rm "$f"; problem="cannot open: No such file or directory" ;;
    empty) : >"$f"; problem="empty file" ;;
    truncated) head -c $(($(wc -c <"$f") / 2)) "$f" >"$f.cut" && mv "$f.cut" "$f"; problem="truncated PNG data" ;;
    text) echo "this is a note, not a picture" >"$f"; problem="not a PNG image" ;;
    huge-size) png_huge_size >"$f"; problem="image too large (100000 x 100000)" ;;
    folder) rm "$f" && mkdir "$f"; problem="is a folder" ;;
    esac
    wn_start_zep "$broken/zep.exe" "$broken"
    # The game's own window shows for a moment first: the box is the other one.
    box=""
    find_box() {
        local wid
        for wid in $(xdotool search --onlyvisible --name '^ZEP$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$wid")"
            [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] && continue
            box=$wid
            return 0
        done
        return 1
    }
    rw_until find_box || rw_fail "tileGOAL.png $how: no message box: $(cat "$RW_WORK/zep.out")"
    RW_WID=$box
    sleep 0.5 # drawn
    [ "$how" = missing ] && rw_keep "$(rw_shot message-box)"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) && sleep 0.2 && xdotool key Return
    rw_wait_exit 20
    want="zep: Images/tileGOAL.png: $problem"
    got=$(tr -d '\r' <"$RW_WORK/zep.out")
    [ "$RW_STATUS" -eq 1 ] || rw_fail "tileGOAL.png $how: status $RW_STATUS"
    [ "$got" = "$want" ] || rw_fail "tileGOAL.png $how: stderr says '$got', not '$want'"
    rw_window_gone || rw_fail "tileGOAL.png $how: a window is left"
    rw_ok "tileGOAL.png $how: '$want', status 1"
done
