#!/usr/bin/env bash
# Writing on a full disk, into streams and from endless inputs, as whole processes.
# - A file size limit (prlimit --fsize) stands in for a full disk: every write must fail with
#   status 1 and the system's words, leaving the old file byte-identical; no program may die of
#   the signal that the limit raises.
# - `-o -` and `-o /dev/stdout` append to what `>> file` already holds, never replace it.
# - FIFOs and devices as inputs are refused at once instead of hanging.
# Usage: cli_streams_full_disk.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
bin="$build/glimmerdraw-ico"
installer="$build/Resource_installer"
py=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -x "$bin" ] || fail "$bin is missing"
[ -x "$installer" ] || fail "$installer is missing"

"$py" - <<'PY'
from PIL import Image
im = Image.new("RGBA", (256, 256))
im.putdata([((x * 7 + y * 3) & 255, (x * x + y * 5) & 255, (y * y // 3 + x) & 255, ((x ^ y) * 5) & 255)
            for y in range(256) for x in range(256)])
im.save("logo.png")
PY
sum() { sha256sum "$1" | cut -c1-16; }

# ---- A full disk -----------------------------------------------------------------------------
# Runs "$@" with a file size limit of $1 bytes. The signal a write past the limit raises
# (SIGXFSZ) is left as it comes: each program must ignore it itself, or die of it (status 153).
limited() {
    local bytes=$1
    shift
    prlimit --fsize="$bytes" "$@"
}

printf '%-10s %8s %6s  %-16s  %-16s\n' case fsize status "old sha256" "after"
check_full() {  # name fsize folder file-to-watch command...
    local name=$1 bytes=$2 folder=$3 watched=$4
    shift 4
    local before after status=0 listing_before listing_after
    before="$(sum "$watched")"
    listing_before="$(ls -A "$folder")"
    limited "$bytes" "$@" >out 2>err || status=$?
    after="$(sum "$watched")"
    listing_after="$(ls -A "$folder")"
    printf '%-10s %8s %6s  %-16s  %-16s\n' "$name" "$bytes" "$status" "$before" "$after"
    [ "$status" -eq 1 ] || fail "$name: status $status (stderr: $(cat err))"
    grep -q 'File too large' err || fail "$name: stderr '$(cat err)'"
    [ "$before" = "$after" ] || fail "$name: the old file changed"
    [ "$listing_before" = "$listing_after" ] || fail "$name: files left behind: $listing_after"
}

mkdir disk
printf 'the old icon\n' >disk/target.ico
check_full "16" 512 disk disk/target.ico "$bin" logo.png -o disk/target.ico --sizes 16
check_full "32,16" 4096 disk disk/target.ico "$bin" logo.png -o disk/target.ico --sizes 32,16
check_full "default" 40000 disk disk/target.ico "$bin" logo.png -o disk/target.ico

# The installer with one picture missing: its write fails, the pictures there stay as they are.
pictures=local/Quillfen/Glimmerdraw
mkdir -p "$pictures"
for f in pencil eraser dropper; do printf 'old %s\n' "$f" >"$pictures/$f.png"; done
cat "$pictures"/*.png >pictures.before
LOCALAPPDATA="$work/local" check_full "installer" 1024 "$pictures" "$pictures/pencil.png" "$installer"
cat "$pictures"/*.png | cmp -s - pictures.before || fail "installer: a picture changed"
[ ! -s out ] || fail "installer: standard output '$(cat out)'"

# The renderer process writes only to its standard streams; sent to a file past the limit,
# its message is lost and it ends with its own status for a bad request (3), not the signal's.
status=0
limited 16 "$build/glimmerdraw-svg-render" </dev/null 2>renderer.err || status=$?
[ "$status" -eq 3 ] || fail "glimmerdraw-svg-render past the file size limit: status $status"

# With room again, the same commands succeed.
"$bin" logo.png -o disk/target.ico --sizes 32,16 || fail "32,16 without a limit"
LOCALAPPDATA="$work/local" "$installer" || fail "installer without a limit"

# ---- Streams ---------------------------------------------------------------------------------
"$bin" logo.png -o reference.ico
for target in - /dev/stdout; do
    printf 'earlier output\n' >app.bin
    inode="$(stat -c %i app.bin)"
    "$bin" logo.png -o "$target" >>app.bin || fail "-o $target: status $?"
    [ "$(stat -c %i app.bin)" = "$inode" ] || fail "-o $target: app.bin was replaced"
    { printf 'earlier output\n'; cat reference.ico; } | cmp -s - app.bin || fail "-o $target: app.bin holds something else"
done
"$bin" logo.png -o - | cat >piped.ico
cmp -s piped.ico reference.ico || fail "-o - into a pipe differs"
ls -A | grep -q '^-$' && fail "-o - wrote a file named -"
# A FIFO named by its path: written into, not replaced by a file.
mkfifo out.fifo
cat out.fifo >from-fifo.ico &
reader=$!
timeout 20 "$bin" logo.png -o out.fifo || fail "-o out.fifo: status $?"
wait "$reader"
[ -p out.fifo ] || fail "out.fifo is no longer a FIFO"
cmp -s from-fifo.ico reference.ico || fail "-o out.fifo: the reader got something else"

# ---- Endless and blocking inputs -------------------------------------------------------------
mkfifo fifo.ico
for args in "--list /dev/zero" "--list fifo.ico" "fifo.ico -o out.ico" "/dev/zero -o out.ico"; do
    status=0
    # shellcheck disable=SC2086
    timeout 20 "$bin" $args >out 2>err || status=$?
    [ "$status" -eq 1 ] || fail "$args: status $status (124 is a hang)"
    grep -q 'is not a regular file' err || fail "$args: stderr '$(cat err)'"
done
[ ! -e out.ico ] || fail "out.ico was written"
echo PASS
