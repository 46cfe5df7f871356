#!/usr/bin/env bash
# Starts the real editor in a real X server with different command lines and reads off the
# screen which file it opened: only the first argument names a file (its outer double quotes
# removed), further arguments are ignored, and Qt's own options are never taken from them.
# Usage: x11_start_arguments.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter

cd "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Two pictures, white but for image pixel (1, 1): red in one, blue in the other.
/usr/bin/python3 - <<'PY'
from PIL import Image
for name, colour in (("red.png", (255, 0, 0, 255)), ("blue.png", (0, 0, 255, 255))):
    im = Image.new("RGBA", (256, 256), (255, 255, 255, 255))
    im.putpixel((1, 1), colour)
    im.save(name)
PY

# Starts the editor with "$@", prints "GRID_X GRID_Y R,G,B": where the canvas grid starts on
# the screen and the colour shown for image pixel (1, 1); then ends the editor. Called in this
# shell (its output redirected, never in a subshell), so that a failure ends the script.
shown() {
    local app
    x11_start_editor "$work/stdout" "$work/stderr" "$@" || fail "no window for: $*"
    sleep 1
    x11_canvas_to_corner
    import -window root "$work/shot.png"
    if ! kill "$app" 2>/dev/null; then
        local status=0
        wait "$app" || status=$?
        cat "$work/stderr" >&2
        fail "the editor ended by itself (status $status) for: $*"
    fi
    wait "$app" 2>/dev/null || true
    /usr/bin/python3 - "$work/shot.png" "$src/tests/e2e/find_grid.py" <<'PY'
import subprocess, sys
from PIL import Image
gx, gy = map(int, subprocess.check_output([sys.executable, sys.argv[2], sys.argv[1]]).split())
r, g, b = Image.open(sys.argv[1]).convert("RGB").getpixel((gx + 8 + 4, gy + 8 + 4))
print(gx, gy, f"{r},{g},{b}")
PY
}

red=255,0,0
blue=0,0,255
white=255,255,255
shown red.png >"$work/shown"
read -r base_x base_y colour <"$work/shown"
[ "$colour" = "$red" ] || fail "red.png: pixel (1, 1) shows $colour"
echo "grid at $base_x $base_y"

check() {  # expected-colour description args...
    local expected=$1 what=$2
    shift 2
    local x y colour
    shown "$@" >"$work/shown"
    read -r x y colour <"$work/shown"
    echo "$what: pixel (1, 1) $colour, grid at $x $y"
    [ "$colour" = "$expected" ] || fail "$what: expected $expected"
    # A mirrored window (Qt's -reverse) puts the canvas elsewhere.
    [ "$x $y" = "$base_x $base_y" ] || fail "$what: the canvas moved to $x $y"
}
check "$red" "a quoted first argument" '"red.png"'
check "$red" "a second argument" red.png blue.png
check "$red" "a Qt-style option after the file" red.png -reverse
# "-style" is the first argument: it names no file, so nothing is opened (and no message).
check "$white" "a Qt-style option before the file" -style fusion blue.png
[ ! -s "$work/stdout" ] || fail "output on standard output: $(cat "$work/stdout")"
echo "x11 start-up arguments: ok"
