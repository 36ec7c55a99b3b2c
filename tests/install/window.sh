# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# Sourced by the tests of the installed game (sh): waiting for its window.
# The caller defines fail().

# Waits up to 15 s for a window titled ZEP while process $1 lives, and sets
# window to its id. $2: the file holding the program's stderr, for the
# message when it ends first.
wait_for_window() {
    window=""
    tries=0
    while [ -z "$window" ]; do
        kill -0 "$1" 2>/dev/null || fail "the game ended before its window showed: $(cat "$2")"
        [ "$tries" -lt 150 ] || fail "no window titled ZEP"
        window=$(xdotool search --name '^ZEP$' 2>/dev/null | head -n 1) || window=""
        [ -n "$window" ] || sleep 0.1
        tries=$((tries + 1))
    done
}
