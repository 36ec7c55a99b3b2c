# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# Shared steps of the Windows tests, which run the cross-built programs under
# Wine: a Wine prefix made once and kept in the cache (wineboot takes some
# seconds and writes about 700 MB), a private copy of it for each test (its
# own registry, AppData and Program Files, and its own wineserver, so tests
# run side by side and leave the cached one as it was), and the programs run
# in it. Sourced as
#   . lib.sh; wn_begin NAME
# after which WN_WORK is a scratch folder removed at the end, WINEPREFIX the
# private prefix, and wn_cleanup runs on exit. Tests with a window also
# source ../realwindow/lib.sh (its rw_* helpers drive the X server); they
# call rw_begin first and wn_begin after it.

set -u

# Where the Wine prefix is kept: the cache of the user running the tests
# (read before the real-window helpers point HOME elsewhere).
WN_CACHE=${ZEP_CACHE:-${XDG_CACHE_HOME:-${HOME:?HOME is not set}/.cache}/zep}/wine
WN_SERVER_PREFIXES=""
WN_LOCKED_FOLDERS=""

wn_fail() {
    echo "FAIL (${WN_NAME:-windows}): $*" >&2
    exit 1
}

wn_ok() {
    echo "ok: $*"
}

# Wine quiet, without the Mono and Gecko installers it would offer.
wn_env() {
    # File names and the command line are UTF-8 on the Unix side whatever
    # the locale of the tests.
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 LC_ALL=C.UTF-8
}

# Prints the cached prefix, making it first when it is missing. One test
# makes it while the others wait; a prefix is complete once its stamp is
# there (a killed wineboot leaves none and is made again).
wn_base_prefix() {
    command -v wine >/dev/null && command -v wineboot >/dev/null && command -v wineserver >/dev/null ||
        wn_fail "wine is missing (run scripts/install-deps --test)"
    local version base
    version=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)
    [ -n "$version" ] || wn_fail "wine --version says nothing"
    base=$WN_CACHE/prefix-$version
    mkdir -p "$WN_CACHE" || wn_fail "cannot make $WN_CACHE"
    (
        flock 9
        [ -f "$base/zep-prefix.stamp" ] && exit 0
        rm -rf "$base"
        wn_env
        echo "making the Wine prefix $base (once)" >&2
        WINEPREFIX=$base wineboot --init >/dev/null 2>&1 || exit 1
        # The registry reaches its files when the server ends.
        WINEPREFIX=$base wineserver -w
        echo "$version" >"$base/zep-prefix.stamp"
    ) 9>"$WN_CACHE/prefix.lock" || wn_fail "wineboot could not make $base"
    echo "$base"
}

# Makes folder $1 a private prefix: the cached one's Windows system files
# linked (Wine never writes them), everything else copied.
wn_private_prefix() {
    local base new=$1
    base=$(wn_base_prefix) || exit 1
    mkdir -p "$new" || wn_fail "cannot make $new"
    (cd "$base" && tar -cf - --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 \
        --exclude=./wineserver --exclude=./zep-prefix.stamp .) | (cd "$new" && tar -xf -) ||
        wn_fail "cannot copy the Wine prefix"
    local dir
    for dir in system32 syswow64; do
        [ -d "$base/drive_c/windows/$dir" ] || continue
        cp -al "$base/drive_c/windows/$dir" "$new/drive_c/windows/$dir" || wn_fail "cannot link $dir"
    done
}

# Sets up the scratch folder and the private prefix, and the cleanup.
# When the real-window helpers are in use, call after rw_begin.
wn_begin() {
    WN_NAME=$1
    if [ -n "${RW_WORK:-}" ]; then
        WN_WORK=$RW_WORK
    else
        WN_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zep-$WN_NAME.XXXXXX") || wn_fail "no temp folder"
    fi
    trap wn_cleanup EXIT
    trap 'exit 1' INT TERM HUP
    wn_env
    wn_private_prefix "$WN_WORK/prefix"
    export WINEPREFIX=$WN_WORK/prefix
    WN_SERVER_PREFIXES=$WINEPREFIX
    # Wine's own C:\users\<name>: where %APPDATA% and the Start menu are.
    WN_USER_DIR=$WINEPREFIX/drive_c/users/$(id -un)
    [ -d "$WN_USER_DIR" ] || wn_fail "the prefix has no $WN_USER_DIR"
}

# Stops the Wine processes of our prefixes (started by this test), unlocks
# folders made unwritable, removes the scratch folder.
wn_cleanup() {
    local status=$? prefix folder
    while IFS= read -r folder; do
        [ -z "$folder" ] || wn_unlock_folder "$folder"
    done <<EOF
$WN_LOCKED_FOLDERS
EOF
    for prefix in $WN_SERVER_PREFIXES; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null
        WINEPREFIX=$prefix wineserver -w 2>/dev/null
    done
    if [ -n "${RW_WORK:-}" ]; then
        (exit "$status")
        rw_cleanup # removes RW_WORK and exits with the status
    fi
    [ -n "${WN_WORK:-}" ] && rm -rf "$WN_WORK"
    exit "$status"
}

# The Windows path of Unix path $1 in the prefix (Z: is the root).
wn_winpath() {
    wine winepath -w "$1" 2>/dev/null | tr -d '\r'
}

# Copies the built game (zep.exe, images, music) into folder $1. $2 is the
# Windows build folder.
wn_copy_game() {
    mkdir -p "$1" || wn_fail "cannot make $1"
    cp "$2/zep.exe" "$1/" && cp -r "$2/Images" "$1/" && cp "$2/main.ogg" "$1/" ||
        wn_fail "cannot copy the game from $2"
}

# Makes folder $1 refuse new files even to root, as Program Files refuses
# them to a player: the immutable attribute for root (Wine as root could
# write anywhere else), no write permission for anyone else.
wn_lock_folder() {
    if [ "$(id -u)" -eq 0 ]; then
        chattr +i "$1" || wn_fail "cannot make $1 immutable (chattr +i)"
    else
        chmod a-w "$1" || wn_fail "cannot make $1 read-only"
    fi
    WN_LOCKED_FOLDERS="$WN_LOCKED_FOLDERS
$1"
}

wn_unlock_folder() {
    if [ "$(id -u)" -eq 0 ]; then
        chattr -i "$1" 2>/dev/null
    else
        chmod u+w "$1" 2>/dev/null
    fi
    return 0
}

# Starts Windows program $1 under Wine with current folder $2, silent sound
# and the signals' default actions, as rw_start_zep does for the Linux game;
# further arguments are NAME=VALUE settings. Sets RW_ZEP_PID: Wine runs the
# program in the process it starts, so its exit status is the program's.
wn_start_zep() {
    local program=$1 cwd=$2
    shift 2
    (cd "$cwd" && exec env --default-signal=INT,TERM,QUIT SDL_AUDIODRIVER=dummy "$@" wine "$program") \
        >"$RW_WORK/zep.out" 2>&1 &
    RW_ZEP_PID=$!
}

# The Windows DLLs and Unix libraries program $1 (a pid) has mapped.
wn_mapped_libraries() {
    sed -n 's#.*/\([^/]*\.\(dll\|so[.0-9]*\)\)$#\1#p' "/proc/$1/maps" 2>/dev/null | sort -u
}
