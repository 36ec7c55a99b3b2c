#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# A key physically down when the focus comes to the game reads released
# until it is let go and pressed again, even though the X server keeps
# sending its auto-repeat, which SDL delivers as a fresh press: both for a
# key pressed in another window and for one held in the game while the focus
# went away and came back. H is the key to watch: the bombs show exactly
# while it reads held (the figure stands still at the start of the first
# game, so nothing else on the board moves).
# Usage: focus-keys.sh ZEP_PROGRAM OUTPUT_FOLDER FOCUS_WINDOW_PROGRAM
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rw_begin focus-keys "$1" "$2"
focus_window=$3
[ -x "$focus_window" ] || rw_fail "no focus-window helper at $focus_window"

game="$RW_WORK/game"
rw_copy_game "$game"
rw_start_x
rw_launch "$game/zep" "$game"

hud_blue=50,50,250 # LIVES at score 1 or so; the tolerance covers it
menu_shown() { [ "$(rw_count_colour "$(rw_shot menu)" 480x64+0+256 255,255,255)" -gt 5000 ]; }
rw_until menu_shown || rw_fail "no menu"
rw_click 50 500
playing() { [ "$(rw_count_colour "$(rw_shot play)" 800x60+0+540 $hud_blue 8)" -gt 1000 ]; }
rw_until playing || rw_fail "START GAME did not start play"
rw_mouse 780 380
sleep 2.5 # the sparks of the first cell fade out

# The board above and below the figure, clear of the HUD and of the figure
# (whose tint changes every frame).
bands="800x160+0+110 800x200+0+335"
plain=$(rw_shot plain) || exit 1
# Pixels of shot $1 that differ from the plain board.
changed() {
    local n=0 band d
    for band in $bands; do
        d=$(rw_count_differences "$plain" "$1" "$band")
        case $d in *[!0-9]*) rw_fail "$d" ;; esac
        n=$((n + d))
    done
    echo "$n"
}
bombs_shown() { [ "$(changed "$(rw_shot "$1")")" -gt 500 ]; }
bombs_hidden() { [ "$(changed "$(rw_shot "$1")")" -lt 50 ]; }

# Another window takes the focus and gives it back; $1 names the step.
helper=""
focus_away() {
    : >"$RW_WORK/focus-window.id"
    "$focus_window" >"$RW_WORK/focus-window.id" 2>&1 &
    helper=$!
    RW_EXTRA_PIDS="$RW_EXTRA_PIDS $helper"
    has_id() { [ -s "$RW_WORK/focus-window.id" ]; }
    rw_until has_id || rw_fail "$1: the other window did not take the focus"
}
focus_back() { rw_kill "$helper"; }
# For a second and a half after the focus came back with H still down, and
# the X server's auto-repeat (every 40 ms or so once started) reaching the
# game again, H must read released.
stays_released() {
    local k shot n
    for k in 1 2 3 4 5 6; do
        sleep 0.25
        shot=$(rw_shot "$1-$k") || exit 1
        n=$(changed "$shot")
        [ "$n" -lt 50 ] || { rw_keep "$shot"; rw_fail "$1: the focus came back with H still down, and the bombs show ($n pixels)"; }
    done
    rw_keep "$shot"
}
press_anew() {
    xdotool keyup h && sleep 0.1 && xdotool keydown h || rw_fail "key h failed"
    rw_until bombs_shown "$1" || rw_fail "$1: H pressed anew did not show the bombs"
}

# 1. H pressed in the other window, never before in the game, and still down
#    when the focus comes to the game.
focus_away elsewhere
xdotool keydown h || rw_fail "keydown failed"
sleep 1
focus_back
stays_released pressed-elsewhere
rw_ok "H pressed in another window and held as the focus came reads released"
press_anew first-press
rw_ok "H pressed anew in the game shows the bombs"

# 2. H held in the game while the focus goes and comes back.
focus_away held
rw_until bombs_hidden away || rw_fail "with the focus gone, H still reads held"
rw_ok "the focus went: H reads released"
focus_back
stays_released held-across
rw_ok "the focus came back: H, still down, reads released despite its auto-repeat"

# Let go and pressed anew: H acts again, and reads released once let go.
press_anew again
rw_keep "$(rw_shot again)"
xdotool keyup h
rw_until bombs_hidden released || rw_fail "H let go still shows the bombs"
rw_ok "H pressed anew reads held, and released once let go"
