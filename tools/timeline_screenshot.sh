#!/usr/bin/env bash
# Makes docs/timeline.png: the real editor window under Xvfb with openbox, an animated GIF open
# (a ball rolling over eight frames), its third frame chosen in the timeline under the canvas
# and the onion skin on, so that the second frame shows faintly under it. Needs a built editor
# (scripts/run or scripts/test builds one) and ImageMagick.
# Usage: tools/timeline_screenshot.sh [BUILD_DIR]
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$src/build}"
work="$(mktemp -d)"
x11_screen=1280x800x24
. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_window_manager

# Eight frames of 64 x 64: a ball that moves to the right and changes colour on the way.
frames=()
for i in 0 1 2 3 4 5 6 7; do
    x=$((14 + i * 5))
    hue=$((i * 30))
    convert -size 64x64 xc:none -fill "hsl($hue,80%,50%)" -draw "circle $x,32 $x,18" \
        -fill '#00000055' -draw "ellipse $x,54 12,3 0,360" "PNG32:$work/f$i.png"
    frames+=("$work/f$i.png")
done
convert -dispose background -delay 8 -loop 0 "${frames[@]}" "$work/rolling.gif"

x11_start_editor "$work/out" "$work/err" "$work/rolling.gif"
x11_on_exit 'kill $app 2>/dev/null || true'
x11_window_geometry 'Glimmerdraw v6\.2$'
wid="$(x11_find_window 'Glimmerdraw v6\.2$')"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 1

# View › Onion Skin, through the menu's keys.
xdotool key --window "$wid" alt+v
sleep 0.5
xdotool key Up Return  # the menu's last entry
sleep 0.5

# The third frame's cell: its ball is the yellow one, the only yellow under the canvas.
import -window root "$work/full.png"
read -r cx cy < <(/usr/bin/python3 - "$work/full.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
left, top, width, height = map(int, sys.argv[2:6])
px = img.load()
for y in range(top + height // 2, top + height):
    for x in range(left + 200, left + width * 3 // 4):
        r, g, b = px[x, y]
        if r > 200 and g > 200 and b < 80:
            print(x + 2, y + 4)
            sys.exit(0)
sys.exit("no yellow ball under the canvas")
PY
)
xdotool mousemove --sync "$cx" "$cy" click 1
sleep 1
import -window "$wid" "$src/docs/timeline.png"
echo "wrote docs/timeline.png (${WIDTH}x${HEIGHT})"
