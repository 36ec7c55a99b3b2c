#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# After a change to what draws from the random streams: checks that the
# runner's scripted games are still the same games wherever they are dealt
# the same board. Each case of tests/runner/cases is replayed by two builds
# of zep-headless; for every game in it (from a frame whose screenMode goes
# from 0 to 1), the board, start point and camera it is dealt are compared
# (the state at the end of that frame); where they are the same, every trace
# line of that game (every frame's screenMode, camera, player cell, lives,
# score, flash, reveal and velocity: the whole state but the tint and the
# sparks) must be the same too. The menu frames before the first game must
# always match. Not a ctest test: it needs an older build to compare with.
#   compare-boards.sh OLD_HEADLESS NEW_HEADLESS BUILD_DIR [NAME...]
set -eu
old=$1 new=$2
build=$(cd "$3" && pwd)
shift 3
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    for f in "$here"/cases/*.in; do set -- "$@" "$(basename "$f" .in)"; done
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zep-compare-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

# run PROGRAM CASE OUT [ARGS...]: replays the case in a fresh game folder.
run() {
    program=$1 input=$here/cases/$2.in out=$3
    shift 3
    rm -rf "$tmp/game" && mkdir "$tmp/game"
    cp -R "$build/Images" "$tmp/game/Images" && cp "$build/main.ogg" "$tmp/game/main.ogg"
    scores=$(sed -n 's/^# highscores: *//p' "$input")
    # shellcheck disable=SC2086
    [ -z "$scores" ] || printf '%s\r\n' $scores > "$tmp/game/highscore.ini"
    args=$(sed -n 's/^# args: *//p' "$input")
    # A --frames of ours replaces the case's own.
    case " $* " in *" --frames "*) args=$(echo "$args" | sed 's/--frames [0-9]*//') ;; esac
    # shellcheck disable=SC2086
    "$program" --dir "$tmp/game" --input "$input" $args "$@" > /dev/null
}

# The deal of a game from a --state file: board size, start, camera, tiles.
deal() { sed -n '/"lastRow"/p; /"camX"/p; /"camY"/p; /"startX"/p; /"startY"/p; /"tiles"/,/\]$/p' "$1"; }

for name in "$@"; do
    run "$old" "$name" "$tmp/old" --trace "$tmp/old.tsv"
    run "$new" "$name" "$tmp/new" --trace "$tmp/new.tsv"
    # Frames that start a game, in the new run (the old one must agree where
    # the games agree, which the trace comparison checks).
    starts=$(awk -F'\t' 'NR > 1 { if (prev == 0 && $2 == 1) print $1; prev = $2 }' "$tmp/new.tsv")
    last=$(($(wc -l < "$tmp/new.tsv") - 2))
    # Segments: the menu before the first game, then one a game.
    bounds="0"
    for s in $starts; do bounds="$bounds $s"; done
    set -- $bounds
    segments=$#
    k=0
    for from in $bounds; do
        k=$((k + 1))
        # This segment ends where the next begins.
        eval "to=\${$((k + 1)):-$((last + 1))}"
        to=$((to - 1))
        [ "$to" -ge "$from" ] || continue
        what="menu"
        if [ "$k" -gt 1 ]; then
            run "$old" "$name" "$tmp/old" --frames $((from + 1)) --state "$tmp/old.json"
            run "$new" "$name" "$tmp/new" --frames $((from + 1)) --state "$tmp/new.json"
            if [ "$(deal "$tmp/old.json")" != "$(deal "$tmp/new.json")" ]; then
                echo "case $name: game from frame $from: dealt a different board; not compared"
                continue
            fi
            what="game from frame $from (same board)"
        fi
        a=$(awk -F'\t' -v a="$from" -v b="$to" 'NR > 1 && $1 >= a && $1 <= b' "$tmp/old.tsv")
        b=$(awk -F'\t' -v a="$from" -v b="$to" 'NR > 1 && $1 >= a && $1 <= b' "$tmp/new.tsv")
        if [ "$a" = "$b" ]; then
            echo "case $name: $what: frames $from..$to identical"
        else
            echo "case $name: $what: frames $from..$to DIFFER" >&2
            failed=1
        fi
    done
    : "$segments"
done
exit $failed
