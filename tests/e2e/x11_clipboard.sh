#!/usr/bin/env bash
# The clipboard of the real editor in a real X server, both ways, with alpha: xclip offers a
# PNG with transparent, half-transparent and opaque pixels; Control+v pastes it at the top-left
# of the 256 frame (shown from its corner) and Enter drops it; Control+a and Control+c copy the
# whole frame back, and the PNG that xclip reads from the clipboard holds the picture's pixels,
# alpha and all, and transparency around them.
# Usage: x11_clipboard.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d)"

command -v xclip >/dev/null || { echo "xclip is not installed"; exit 1; }
. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'

cd "$work"
py=/usr/bin/python3
fail() { x11_fail "$@"; }

"$py" - <<'PY'
from PIL import Image
im = Image.new("RGBA", (20, 12))
for y in range(12):
    for x in range(20):
        alpha = (0, 128, 255, 64)[(x + y) % 4]
        im.putpixel((x, y), (x * 12, y * 20, 200 - x * 5, alpha))
im.save("pasted.png")
PY

x11_start_editor "$work/stdout" "$work/stderr" || exit 1
x11_canvas_to_corner || fail "the editor window was not found"

# xclip stays in the background as the clipboard's owner until the editor takes it over.
xclip -selection clipboard -t image/png -i pasted.png
offered=""
for _ in $(seq 50); do
    xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx 'image/png' && offered=yes && break
    sleep 0.1
done
[ -n "$offered" ] || fail "xclip did not offer the picture"
# The keys reach the editor in this order: the paste has floated the picture before Enter
# drops it, and the drop is done before Control+a.
xdotool key ctrl+v Return ctrl+a ctrl+c

# The clipboard is the editor's once it holds the whole 256 frame rather than xclip's picture.
copied=""
for _ in $(seq 100); do
    if xclip -selection clipboard -t image/png -o >copied.png 2>/dev/null &&
        "$py" -c 'import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (256, 256))' \
            copied.png 2>/dev/null; then
        copied=yes
        break
    fi
    sleep 0.2
done
[ -n "$copied" ] || fail "the clipboard did not get a PNG of the frame from the editor"
xclip -selection clipboard -t TARGETS -o | grep -qx 'image/png' || fail "the editor does not offer image/png"

"$py" - <<'PY' || fail "the copied picture differs"
import sys
from PIL import Image
got = Image.open("copied.png")
assert got.mode == "RGBA", got.mode
assert got.size == (256, 256), got.size
want = Image.open("pasted.png").convert("RGBA")
g, w = got.load(), want.load()
for y in range(256):
    for x in range(256):
        if x < 20 and y < 12:
            # A transparent pixel of the picture leaves the frame's own (transparent) pixel.
            expect = w[x, y] if w[x, y][3] else (0, 0, 0, 0)
        else:
            expect = (0, 0, 0, 0)
        if g[x, y] != expect:
            sys.exit(f"pixel ({x}, {y}): {g[x, y]}, expected {expect}")
print("the pasted picture came back whole: 20 x 12 pixels with alpha 0, 64, 128 and 255")
PY
if [ -s "$work/stdout" ]; then echo "unexpected output on standard output:"; cat "$work/stdout"; exit 1; fi
echo "x11 clipboard both ways with alpha: ok"
