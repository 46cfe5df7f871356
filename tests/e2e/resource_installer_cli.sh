#!/usr/bin/env bash
# Resource_installer run by itself: exit status, standard output and error, files written.
set -u
BUILD=$1
SRC=$2
BIN="$BUILD/Resource_installer"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$BIN" ] || fail "no $BIN"

# LOCALAPPDATA unset, then empty: status 1, the text on standard error, nothing else.
for mode in unset empty; do
  if [ $mode = unset ]; then
    env -u LOCALAPPDATA HOME="$TMP/home" "$BIN" >"$TMP/out" 2>"$TMP/err"; status=$?
  else
    env LOCALAPPDATA= HOME="$TMP/home" "$BIN" >"$TMP/out" 2>"$TMP/err"; status=$?
  fi
  [ $status -eq 1 ] || fail "$mode: status $status"
  [ "$(cat "$TMP/err")" = "LOCALAPPDATA not found" ] || fail "$mode: stderr '$(cat "$TMP/err")'"
  [ ! -s "$TMP/out" ] || fail "$mode: stdout not empty"
  [ ! -e "$TMP/home" ] || fail "$mode: created something"
done

# Success: status 0, no output, the four committed pictures under LOCALAPPDATA.
LOCALAPPDATA="$TMP/local" "$BIN" >"$TMP/out" 2>"$TMP/err"; status=$?
[ $status -eq 0 ] || fail "status $status: $(cat "$TMP/err")"
[ ! -s "$TMP/out" ] && [ ! -s "$TMP/err" ] || fail "output on success"
[ "$(ls -A "$TMP/local/Quillfen/Glimmerdraw" | tr '\n' ' ')" = "dropper.png eraser.png fill.png pencil.png " ] \
  || fail "files: $(ls -A "$TMP/local/Quillfen/Glimmerdraw")"
for f in pencil eraser dropper fill; do
  cmp -s "$TMP/local/Quillfen/Glimmerdraw/$f.png" "$SRC/src/Resource_installer/images/$f.png" || fail "$f.png differs"
done

# A file in the way of the folder: status 1 and a description on standard error.
mkdir -p "$TMP/blocked" && echo x >"$TMP/blocked/Quillfen"
LOCALAPPDATA="$TMP/blocked" "$BIN" >"$TMP/out" 2>"$TMP/err"; status=$?
[ $status -eq 1 ] || fail "blocked: status $status"
grep -q Quillfen "$TMP/err" || fail "blocked: stderr '$(cat "$TMP/err")'"
[ ! -s "$TMP/out" ] || fail "blocked: stdout not empty"
echo PASS
