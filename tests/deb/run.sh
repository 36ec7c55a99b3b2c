#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# The Debian package as a player gets it. Installs dist/zep_*.deb with apt-get,
# then:
#  - `dpkg -L zep` lists exactly expected-files.txt, /usr/games/zep is a link
#    to the program beside its images and music, the program is stripped;
#  - the metainfo and /usr/share/doc/zep/copyright name the same licence;
#  - as an ordinary user (nobody), from /, the desktop entry's Exec line opens
#    the window under Xvfb with its own icon (_NET_WM_ICON), and EXIT on the
#    menu ends it with status 0;
#  - as that user the headless runner wins a scripted game in the installed
#    folder, and the best score lands in the user's own
#    ~/.local/share/zep/highscore.ini, nothing beside the program;
#  - `apt-get purge zep` leaves no file of the package behind.
# It installs and removes a package, so it runs as root on a machine that can
# be thrown away, as CI's is; elsewhere it is skipped (exit 77), and so it is
# when a zep package is already installed (it would be replaced, then purged).
#   run.sh DEB HEADLESS WIN_SCRIPT
set -eu
deb=$(readlink -f "$1")
headless=$2
script=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../install/window.sh"

fail() {
    echo "FAIL (Debian package): $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root (run as root on a throwaway machine, as CI does)"
    exit 77
fi
if dpkg-query -W -f='${Status}' zep 2>/dev/null | grep -q 'install ok installed'; then
    echo "skipped: a zep package is installed on this machine already; this test would replace and purge it"
    exit 77
fi
for tool in apt-get setpriv Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/install-deps --test)"
done
[ -f "$deb" ] || fail "no package $1 (make deb builds it)"
user=nobody
group=$(id -gn "$user")

work=$(mktemp -d "${TMPDIR:-/tmp}/zep-deb.XXXXXX")
xpid=""
gpid=""
installed=""
cleanup() {
    status=$?
    [ -z "$gpid" ] || kill -KILL "$gpid" 2>/dev/null || true
    [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
    [ -z "$installed" ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zep >/dev/null 2>&1 || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
# The user's own folders; the test's files readable by that user.
chmod 755 "$work"
mkdir "$work/home" "$work/out"
chown "$user:$group" "$work/home" "$work/out"
cp "$headless" "$work/zep-headless"
cp "$script" "$work/win.in"
chmod 755 "$work/zep-headless"
chmod 644 "$work/win.in"

# Runs a command as the ordinary user from /, with a clean environment.
as_user() {
    (cd / && setpriv --reuid="$user" --regid="$group" --clear-groups \
        env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
        DISPLAY="${DISPLAY:-}" SDL_AUDIODRIVER=dummy "$@")
}

# --- Install -------------------------------------------------------------------
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt-get install failed: $(tail -n 5 "$work/apt.log")"
installed=1
echo "ok: apt-get install $(basename "$deb")"

dpkg -L zep | LC_ALL=C sort > "$work/files"
grep -v '^#' "$here/expected-files.txt" | LC_ALL=C sort > "$work/expected"
diff -u "$work/expected" "$work/files" || fail "dpkg -L zep differs from expected-files.txt (- expected, + installed)"
[ "$(readlink /usr/games/zep)" = ../lib/games/zep/zep ] || fail "/usr/games/zep points to '$(readlink /usr/games/zep)'"
file -L /usr/games/zep | grep -q ', stripped' || fail "the program is not stripped: $(file -L /usr/games/zep)"
echo "ok: dpkg -L lists the expected tree; /usr/games/zep -> ../lib/games/zep/zep, stripped"

licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' /usr/share/metainfo/org.example.zep.metainfo.xml)
metadata=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' /usr/share/metainfo/org.example.zep.metainfo.xml)
copyright=$(sed -n '/^Files: \*$/,/^$/s/^License: //p' /usr/share/doc/zep/copyright)
[ -n "$licence" ] && [ "$licence" = "$copyright" ] && [ "$metadata" = "$copyright" ] ||
    fail "licences disagree: metainfo project '$licence', metadata '$metadata', debian/copyright '$copyright'"
echo "ok: metainfo and copyright both say $licence"

# --- The menu entry's command, in a real window ------------------------------
# An X server any local user may draw on (-ac), on a display it picks itself.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -ac -noreset 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
tries=0
until [ -s "$work/display" ]; do
    [ "$tries" -lt 50 ] || fail "Xvfb gave no display number: $(cat "$work/xvfb.log")"
    sleep 0.1
    tries=$((tries + 1))
done
DISPLAY=":$(tr -dc 0-9 <"$work/display")"
export DISPLAY

exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/zep.desktop | head -n 1 | sed 's/ *%[a-zA-Z]//g')
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
as_user sh -c "exec $exec_line" 2>"$work/stderr" &
gpid=$!
wait_for_window "$gpid" "$work/stderr"
owner=$(ps -o user= -p "$(xdotool getwindowpid "$window")" | tr -d ' ')
[ "$owner" = "$user" ] || fail "the game runs as '$owner', not $user"
xprop -id "$window" _NET_WM_ICON | head -n 1 | grep -q 'Icon (64 x 64)' ||
    fail "the window has no 64 x 64 _NET_WM_ICON: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
echo "ok: '$exec_line' from / as $user shows the window ZEP with its 64 x 64 icon"

# EXIT: its line is at y 540..604 of the window; below START GAME's (..544).
sleep 0.5
xdotool mousemove --window "$window" 40 570 mousedown 1
tries=0
while kill -0 "$gpid" 2>/dev/null; do
    [ "$tries" -lt 100 ] || fail "EXIT did not end the game"
    sleep 0.1
    tries=$((tries + 1))
done
xdotool mouseup 1 || true
status=0
wait "$gpid" || status=$?
gpid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status after EXIT: $(cat "$work/stderr")"
echo "ok: EXIT ended the game with status 0"

# --- A win, scored in the user's own file ------------------------------------
# shellcheck disable=SC2046
set -- $(sed -n 's/^# args: *//p' "$work/win.in")
[ "$#" -gt 0 ] || fail "$script has no '# args:' line"
as_user "$work/zep-headless" --dir /usr/lib/games/zep "$@" --input "$work/win.in" --state "$work/out/won.json" \
    >"$work/runner.log" 2>&1 || fail "the winning run failed: $(tail -n 5 "$work/runner.log")"
set -- $(sed -n 's/^ *"highScores": \[\([-0-9,]*\)\],*$/\1/p' "$work/out/won.json" | tr ',' ' ')
[ "$#" -eq 4 ] && [ "$1" -gt 0 ] && [ "$2 $3 $4" = "0 0 0" ] || fail "the script did not win EASY (best scores $*)"
file=$work/home/.local/share/zep/highscore.ini
printf '%s\r\n' "$1" 0 0 0 | cmp -s - "$file" || fail "$file is missing or does not hold $1 0 0 0"
[ "$(stat -c %U "$file")" = "$user" ] || fail "$file belongs to $(stat -c %U "$file")"
[ ! -e /usr/lib/games/zep/highscore.ini ] || fail "a score file was written beside the installed program"
echo "ok: the win's best score $1 is in $user's $file"

# --- Purge ---------------------------------------------------------------------
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zep >"$work/apt.log" 2>&1 ||
    fail "apt-get purge failed: $(tail -n 5 "$work/apt.log")"
installed=""
! dpkg-query -W -f='${Status}' zep 2>/dev/null | grep -q 'installed' || fail "zep still counts as installed"
left=""
while read -r path; do
    [ -d "$path" ] && [ ! -L "$path" ] && continue # folders shared with other packages stay
    [ -e "$path" ] || [ -L "$path" ] && left="$left $path"
done <"$work/files"
[ -z "$left" ] || fail "left after purge:$left"
[ ! -e /usr/lib/games/zep ] || fail "/usr/lib/games/zep is left after purge"
echo "ok: apt-get purge zep leaves none of its files"
