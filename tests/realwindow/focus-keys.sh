#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# A key held across a focus change reads released until it is let go and
# pressed again, even though the X server keeps sending its auto-repeat,
# which SDL delivers as a fresh press once the focus is back. H is the key
# to watch: the bombs show exactly while it reads held (the figure stands
# still at the start of the first game, so nothing else on the board moves).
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

xdotool keydown h || rw_fail "keydown failed"
rw_until bombs_shown held || rw_fail "holding H did not show the bombs"
rw_ok "H held shows the bombs"

# Another window takes the focus; H stays down.
"$focus_window" >"$RW_WORK/focus-window.id" 2>&1 &
helper=$!
RW_EXTRA_PIDS="$RW_EXTRA_PIDS $helper"
has_id() { [ -s "$RW_WORK/focus-window.id" ]; }
rw_until has_id || rw_fail "the other window did not take the focus"
rw_until bombs_hidden away || rw_fail "with the focus gone, H still reads held"
rw_ok "the focus went: H reads released"

# The other window goes, the focus comes back with H still down, and the X
# server's auto-repeat (every 40 ms or so once it has started) reaches the
# game again. For a second and a half H must still read released.
rw_kill "$helper"
for k in 1 2 3 4 5 6; do
    sleep 0.25
    shot=$(rw_shot "back-$k") || exit 1
    n=$(changed "$shot")
    [ "$n" -lt 50 ] || { rw_keep "$shot"; rw_fail "with the focus back and H still down from before, the bombs show ($n pixels)"; }
done
rw_keep "$shot"
rw_ok "the focus came back: H, still down, reads released despite its auto-repeat"

# Let go and pressed anew: H acts again.
xdotool keyup h && sleep 0.1 && xdotool keydown h || rw_fail "key h failed"
rw_until bombs_shown again || rw_fail "H pressed anew did not show the bombs"
rw_keep "$(rw_shot again)"
xdotool keyup h
rw_until bombs_hidden released || rw_fail "H let go still shows the bombs"
rw_ok "H pressed anew reads held, and released once let go"
