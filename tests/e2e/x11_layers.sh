#!/usr/bin/env bash
# Starts the real editor in a real X server with an OpenRaster image of one red layer, adds a
# layer with the Layers panel's button, draws a black band on it with the pencil and checks on
# screenshots that the canvas shows the band over the red; the panel's Delete then takes the new
# layer away and the canvas shows the red alone where the band was, Control+z brings it back.
# The editor runs with QT_USE_NATIVE_WINDOWS=1, so that the panel's buttons are X windows
# titled with their object names (name_native_windows), found with xwininfo.
# Usage: x11_layers.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"
py=/usr/bin/python3

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
export QT_USE_NATIVE_WINDOWS=1

# One layer of (200, 40, 40) over the whole 256 x 256 image.
"$py" - "$work/red.ora" <<'PY'
import io, struct, sys, zipfile, zlib
from PIL import Image
png = io.BytesIO()
Image.new("RGBA", (256, 256), (200, 40, 40, 255)).save(png, "PNG")
stack = ('<?xml version="1.0" encoding="UTF-8"?>\n<image version="0.0.3" w="256" h="256">'
         '<stack><layer name="Red" src="data/red.png" x="0" y="0" opacity="1.0" visibility="visible"/>'
         '</stack></image>\n')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "image/openraster", compress_type=zipfile.ZIP_STORED)
    z.writestr("stack.xml", stack, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("data/red.png", png.getvalue(), compress_type=zipfile.ZIP_DEFLATED)
PY

x11_start_editor "$work/stdout" "$work/stderr" "$work/red.ora" || exit 1
sleep 1

# click_named NAME: a click at the middle of the control whose X window is titled NAME.
click_named() {
    local where
    where="$(xwininfo -root -tree | "$py" -c '
import re, sys
name = sys.argv[1]
for row in sys.stdin:
    g = re.search(r"\"" + name + r"\": \(.*?\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", row)
    if g:
        w, h, x, y = map(int, g.groups())
        print(x + w // 2, y + h // 2)
        break
' "$1")"
    [ -n "$where" ] || x11_fail "no control named $1 on the screen"
    read -r cx cy <<<"$where"
    xdotool mousemove --sync "$cx" "$cy" click 1
    sleep 0.7
}

# most_common SHOT X Y: the colour most of the 17 x 5 screen pixels around (X, Y) have (the
# grid's lines between image pixels are fewer).
most_common() {
    "$py" - "$@" <<'PY'
import collections, sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x, y = int(sys.argv[2]), int(sys.argv[3])
counts = collections.Counter(img.getpixel((x + dx, y + dy)) for dx in range(-8, 9) for dy in range(-2, 3))
print("#%02X%02X%02X" % counts.most_common(1)[0][0])
PY
}

click_named layer_add
x11_canvas_to_corner
import -window root "$work/before.png"
read -r fx fy < <("$py" "$src/tests/e2e/find_frame.py" "$work/before.png") || x11_fail "no frame on the screen"
echo "frame's first pixel on screen: $fx $fy"
[ "$(most_common "$work/before.png" $((fx + 20 * 8 + 4)) $((fy + 12 * 8 + 4)))" = "#C82828" ] ||
    x11_fail "the canvas does not show the red layer"

# Five rows of image pixels (10 to 14), from column 8 to 40, in the pencil's black.
for row in 10 11 12 13 14; do
    y=$((fy + row * 8 + 4))
    xdotool mousemove --sync $((fx + 8 * 8 + 4)) "$y" mousedown 1 mousemove --sync $((fx + 40 * 8 + 4)) "$y" mouseup 1
    sleep 0.2
done
sleep 0.5
import -window root "$work/drawn.png"
band="$(most_common "$work/drawn.png" $((fx + 20 * 8 + 4)) $((fy + 12 * 8 + 4)))"
beside="$(most_common "$work/drawn.png" $((fx + 20 * 8 + 4)) $((fy + 20 * 8 + 4)))"
[ "$band" = "#000000" ] || x11_fail "the band shows $band, not black"
[ "$beside" = "#C82828" ] || x11_fail "beside the band the canvas shows $beside, not the red layer"

# The band is the new layer's: without that layer, the red shows where it was.
click_named layer_delete
import -window root "$work/deleted.png"
gone="$(most_common "$work/deleted.png" $((fx + 20 * 8 + 4)) $((fy + 12 * 8 + 4)))"
[ "$gone" = "#C82828" ] || x11_fail "after Delete the band's place shows $gone, not the red layer"
x11_window_geometry 'Glimmerdraw v6\.2$'
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key ctrl+z
sleep 0.7
import -window root "$work/undone.png"
back="$(most_common "$work/undone.png" $((fx + 20 * 8 + 4)) $((fy + 12 * 8 + 4)))"
[ "$back" = "#000000" ] || x11_fail "Control+z did not bring the layer back: the band's place shows $back"
echo "x11 layers: a band drawn on a second layer shows over the first, and goes with its layer"
