#!/usr/bin/env bash
# Starts the real editor in a real X server with a picture whose left half is transparent and
# right half opaque white, and finds the two different on the screen: the transparent half
# shows the checkerboard's two greys, the white half white, side by side on the canvas.
# Usage: x11_transparency.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
rm -f "$XDG_CONFIG_HOME/Glimmerdraw/Glimmerdraw.conf"  # the default background: the checkerboard

/usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
for y in range(256):
    for x in range(128, 256):
        im.putpixel((x, y), (255, 255, 255, 255))
im.save(sys.argv[1])' "$work/half.png"

x11_start_editor "$work/stdout" "$work/stderr" "$work/half.png" || exit 1
found=""
for _ in $(seq 50); do
    sleep 0.2
    import -window root "$work/shot.png"
    found="$(/usr/bin/python3 - "$work/shot.png" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
px = img.load()
light, dark, white = (0xF0, 0xF0, 0xF0), (0xC8, 0xC8, 0xC8), (255, 255, 255)
# A row where at least 64 pixels of the two greys (both of them) end where at least 64 pixels
# of white begin: the picture's two halves on the canvas.
for y in range(img.height):
    run, greys = 0, set()
    for x in range(img.width):
        c = px[x, y]
        if c in (light, dark):
            run += 1
            greys.add(c)
            continue
        if run >= 64 and len(greys) == 2 and all(px[x + d, y] == white for d in range(64) if x + d < img.width):
            print(x, y)
            sys.exit(0)
        run, greys = 0, set()
PY
)" && [ -n "$found" ] && break
done
[ -n "$found" ] || { echo "no checkerboard beside white on the screen"; exit 1; }
echo "transparent (checkerboard) meets opaque white on screen at $found"
if [ -s "$work/stdout" ]; then echo "unexpected output on standard output:"; cat "$work/stdout"; exit 1; fi
echo "x11 transparency against white: ok"
