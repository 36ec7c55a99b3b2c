#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The music as the player hears it, from the real program: SDL's disk audio
# driver writes what the game plays to a file in the work folder
# (SDL_DISKAUDIOFILE; without it SDL would leave sdlaudio.raw beside the
# program), and the start-order library notes the first present, the
# sound's start and the music's decode (which it holds back until that
# first present). For the game's own music, a stream trimmed at its start,
# one starting at an offset and a file cut in its middle:
# - the first frame comes without waiting for any of the music to decode,
# - the sound device opens, and the sound starts, only after that first
#   present,
# - what plays is the one-pass decode of the file, sample for sample (for
#   the cut file, every whole page before the cut), and the short pieces
#   loop with nothing left out or repeated,
# - the menu is drawn meanwhile.
# Usage: music.sh ZEP_PROGRAM OUTPUT_FOLDER MUSIC_TOOL START_ORDER_LIBRARY
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rw_begin music "$1" "$2"
tool=$3
order=$4
[ -x "$tool" ] || rw_fail "no music tool at $tool"
[ -f "$order" ] || rw_fail "no start-order library at $order"
rw_start_x

easy_green() { [ "$(rw_count_colour "$(rw_shot menu)" 480x64+0+0 155,225,105)" -gt 2000 ]; }

# Plays the game with the music of kind $2 (zep-music-tool's kinds; "own"
# for the game's own) until $3 seconds of sound at 44.1 kHz stereo are
# written, then checks what was played and in which order. $1 names the run.
play() {
    local name=$1 kind=$2 seconds=$3
    local game="$RW_WORK/$name" log="$RW_WORK/$name.order" played="$RW_WORK/$name.raw"
    rw_copy_game "$game"
    if [ "$kind" != own ]; then
        "$tool" write "$kind" "$game/main.ogg" || rw_fail "$name: cannot write the music"
    fi
    rw_start_zep "$game/zep" "$game" LD_PRELOAD="$order" ZEP_START_ORDER_LOG="$log" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$played" ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0
    rw_wait_window
    rw_until easy_green || rw_fail "$name: the menu never showed"
    enough() { [ -f "$played" ] && [ "$(stat -c %s "$played")" -ge $((seconds * 44100 * 4)) ]; }
    rw_until enough || rw_fail "$name: not ${seconds} s of sound within the wait (order: $(tr '\n' ' ' <"$log"))"
    rw_kill "$RW_ZEP_PID"
    RW_ZEP_PID=""
    [ ! -e "$game/sdlaudio.raw" ] || rw_fail "$name: sdlaudio.raw left beside the program"

    ! grep -q decode-hold-timeout "$log" ||
        rw_fail "$name: the first frame waited for the music to decode (order: $(tr '\n' ' ' <"$log"))"
    local seen
    seen=$(grep -v decode-held "$log" | tr '\n' ' ')
    [ "$seen" = "present sound-device-open sound-plays " ] ||
        rw_fail "$name: the start-up went '$seen', not the first present, then the sound device, then the sound"
    rw_ok "$name: first present before any decoding was needed, then the sound device, then the sound"

    local heard
    heard=$("$tool" check-played "$game/main.ogg" "$played" 2>&1) || rw_fail "$name: $heard"
    rw_ok "$name: the one-pass decode, sample for sample ($heard)"
    LOOPS=$(echo "$heard" | awk '{ print int($4) }')
}

play own own 3
play start-trim trim 10
[ "$LOOPS" -ge 2 ] || rw_fail "start-trim: only $LOOPS whole loops heard"
play start-offset offset 10
[ "$LOOPS" -ge 2 ] || rw_fail "start-offset: only $LOOPS whole loops heard"
play cut-short cut 5
[ "$LOOPS" -ge 2 ] || rw_fail "cut-short: only $LOOPS whole loops heard"
rw_ok "the short pieces looped with no gap and nothing repeated"
