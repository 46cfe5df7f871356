#!/usr/bin/env bash
# The real editor on this machine: a first start puts the four pictures into the XDG data
# folder and prints nothing. LOCALAPPDATA is unset, as usual on Linux.
set -u
BUILD=$1
SRC=$2
TMP=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$TMP"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

DIR="$TMP/xdg/Quillfen/Glimmerdraw"
env -u LOCALAPPDATA QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$TMP/xdg" HOME="$TMP/home" \
  XDG_RUNTIME_DIR="$TMP" "$BUILD/glimmerdraw" >"$TMP/out" 2>/dev/null &
PID=$!
# Wait (up to a minute) until the four pictures are there; the editor keeps running.
for _ in $(seq 600); do
  [ "$(ls "$DIR" 2>/dev/null | wc -l)" -eq 4 ] && break
  kill -0 "$PID" 2>/dev/null || fail "the editor ended early"
  sleep 0.1
done
for f in pencil eraser dropper fill; do
  cmp -s "$DIR/$f.png" "$SRC/src/Resource_installer/images/$f.png" || fail "$f.png missing or different"
done
[ "$(ls -A "$DIR" | wc -l)" -eq 4 ] || fail "other files: $(ls -A "$DIR")"
[ ! -e "$TMP/home/.local" ] || fail "wrote under the home folder"
[ ! -s "$TMP/out" ] || fail "standard output: $(cat "$TMP/out")"
echo PASS
