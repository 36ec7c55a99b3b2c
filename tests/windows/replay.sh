#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The Windows runner plays exactly as the Linux one. zep-headless.exe, under
# Wine, replays
#   - the runner's cases (tests/runner/cases/), checked by tests/runner/case.sh
#     against the expected traces, state digests, best-score files and
#     golden shots the Linux runner is checked against;
#   - long games over all four board sizes, won and lost, made by
#     zep-make-games (SETS sets of 8 games, default 4, or $ZEP_REPLAY_SETS),
#     which the Linux runner replays too: traces (every frame), final
#     states, best-score files and shots (every result card and every
#     1000th frame) must be the same bytes.
# Prints how many frames were compared.
#   replay.sh BUILD BUILD_WINDOWS [SETS]
set -u
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
sets=${3:-${ZEP_REPLAY_SETS:-4}}
native=$build/zep-headless
maker=$build/tests/zep-make-games
for program in "$native" "$maker"; do
    if [ ! -x "$program" ]; then
        echo "skip: $program is missing (the default build makes it: make build)"
        exit 77
    fi
done
[ -f "$windows/zep-headless.exe" ] || wn_fail "no zep-headless.exe in $windows"
wn_begin replay

# The Windows runner as a command of its own, for case.sh.
runner=$WN_WORK/zep-headless-wine
cat >"$runner" <<EOF
#!/bin/sh
exec wine "$windows/zep-headless.exe" "\$@"
EOF
chmod +x "$runner"

frames=0
for case_file in "$here"/../runner/cases/*.in; do
    name=$(basename "$case_file" .in)
    sh "$here/../runner/case.sh" "$runner" "$windows" "$name" || wn_fail "runner case $name under Wine"
    frames=$((frames + $(wc -l <"$here/../runner/expected/$name.tsv") - 1))
done
wn_ok "the runner's cases: $frames frames as the Linux runner's"
case_frames=$frames

# The long games, made once, replayed by both runners side by side.
mkdir -p "$WN_WORK/maker" "$WN_WORK/games" || wn_fail "cannot make the folders"
cp -r "$build/Images" "$build/main.ogg" "$WN_WORK/maker/"
seeds=$(seq 1 "$sets")
for seed in $seeds; do
    rm -f "$WN_WORK/maker/highscore.ini"
    "$maker" "$WN_WORK/maker" "$WN_WORK/games" "$seed" 8 | tee -a "$WN_WORK/games/summary" ||
        wn_fail "zep-make-games $seed failed"
done

# play SIDE PROGRAM...: every set, in a fresh copy of the game folder.
play() {
    side=$1
    shift
    for seed in $seeds; do
        out=$WN_WORK/$side/$seed
        mkdir -p "$out/game" "$out/shots"
        cp -r "$windows/Images" "$windows/main.ogg" "$out/game/"
        # shellcheck disable=SC2046
        (cd "$out/shots" && "$@" --dir "$out/game" --input "$WN_WORK/games/games-$seed.in" \
            --trace "$out/trace.tsv" --state "$out/state.json" $(cat "$WN_WORK/games/games-$seed.args")) \
            >"$out/log" 2>&1 || {
            echo "$side runner failed on set $seed: $(cat "$out/log")" >&2
            return 1
        }
    done
}
play linux "$native" &
linux=$!
play windows wine "$windows/zep-headless.exe" &
wine_side=$!
wait "$linux" || wn_fail "the Linux runner failed"
wait "$wine_side" || wn_fail "the Windows runner failed"

shots=0
for seed in $seeds; do
    a=$WN_WORK/linux/$seed
    b=$WN_WORK/windows/$seed
    cmp -s "$a/trace.tsv" "$b/trace.tsv" || {
        diff "$a/trace.tsv" "$b/trace.tsv" | head -n 8 >&2
        wn_fail "set $seed: the traces differ"
    }
    cmp -s "$a/state.json" "$b/state.json" || wn_fail "set $seed: the final states differ"
    if [ -f "$a/game/highscore.ini" ] || [ -f "$b/game/highscore.ini" ]; then
        cmp -s "$a/game/highscore.ini" "$b/game/highscore.ini" || wn_fail "set $seed: the best-score files differ"
    fi
    for shot in "$a/shots/"*.png; do
        cmp -s "$shot" "$b/shots/$(basename "$shot")" || wn_fail "set $seed: shot $(basename "$shot") differs"
        shots=$((shots + 1))
    done
    [ "$(ls "$b/shots" | wc -l)" -eq "$(ls "$a/shots" | wc -l)" ] || wn_fail "set $seed: not the same shots"
    frames=$((frames + $(wc -l <"$a/trace.tsv") - 1))
done
[ "$shots" -gt 0 ] || wn_fail "no shots were compared"
wn_ok "replay: $frames frames compared ($case_frames in the runner's cases, $((frames - case_frames)) in $((sets * 8)) long games), $shots shots, all the same bytes"
