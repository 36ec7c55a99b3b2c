#!/bin/bash
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# Many starts of the real program, for the sanitizers (the ThreadSanitizer
# build runs it as tsan.starts): the game is started COUNT times with no
# sound server and SDL_AUDIODRIVER unset (SDL then tries its drivers in
# turn, down to ALSA and whatever sound card there is or is not), and COUNT
# times with SDL_AUDIODRIVER=dummy. Each run: the menu drawn, a second of it
# with the music decoding and playing, then EXIT. Any sanitizer report, an
# exit status other than 0, or a run that never draws its menu fails it.
# Usage: starts.sh ZEP_PROGRAM OUTPUT_FOLDER [COUNT]   (COUNT default 100)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rw_begin starts "$1" "$2"
count=${3:-100}

game="$RW_WORK/game"
rw_copy_game "$game"
mkdir -p "$RW_WORK/runtime" && chmod 700 "$RW_WORK/runtime"
rw_start_x

drawn() {
    local wid level
    wid=$(xdotool search --onlyvisible --name '^ZEP$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] || return 1
    level=$(import -window "$wid" png:- 2>/dev/null | convert png:- -format '%[fx:maxima]' info: 2>/dev/null)
    [ -n "$level" ] && [ "$level" != 0 ]
}

# One start with the sound set up as $1 says (unset or dummy); $2 numbers it.
start_once() {
    local sound=$1 n=$2
    # Nothing from the caller's session: no sound server to be found.
    (cd "$game" && exec env -i PATH="$PATH" HOME="$HOME" XDG_RUNTIME_DIR="$RW_WORK/runtime" DISPLAY="$DISPLAY" \
        ${sound:+SDL_AUDIODRIVER=$sound} TSAN_OPTIONS="${TSAN_OPTIONS:-}" ./zep) >"$RW_WORK/zep.out" 2>&1 &
    RW_ZEP_PID=$!
    rw_wait_window >/dev/null
    rw_until drawn || rw_fail "start $n (${sound:-no driver named}): the menu was never drawn"
    sleep 1
    rw_click 50 560 # EXIT
    rw_wait_exit 30
    if grep -q -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error:' "$RW_WORK/zep.out"; then
        cp "$RW_WORK/zep.out" "$RW_OUT/report-${sound:-unset}-$n.txt"
        rw_fail "start $n (${sound:-no driver named}): a sanitizer report (kept in $RW_OUT): $(grep -m 3 -E 'WARNING|ERROR|runtime error' "$RW_WORK/zep.out")"
    fi
    [ "$RW_STATUS" -eq 0 ] ||
        rw_fail "start $n (${sound:-no driver named}): exit status $RW_STATUS: $(tail -n 5 "$RW_WORK/zep.out")"
}

for sound in "" dummy; do
    for n in $(seq 1 "$count"); do start_once "$sound" "$n"; done
    rw_ok "$count starts with ${sound:+SDL_AUDIODRIVER=}${sound:-SDL_AUDIODRIVER unset}: no report, every one ended by EXIT"
done
