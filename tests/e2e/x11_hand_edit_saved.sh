#!/usr/bin/env bash
# The real editor in a real X server keeps hand edits of a smaller frame through Save: it opens
# an icon that holds a white image at the five standard sizes, selects the 16 frame by its
# thumbnail, draws two pixels on it, saves with Control+s and
# finds both pixels in the file, and on the screen, with the 256 image untouched.
# Usage: x11_hand_edit_saved.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'

cd "$work"
py=/usr/bin/python3
fail() { x11_fail "$@"; }
# wait_for_colour X Y #RRGGBB: watches the screen until it shows that colour at (X, Y).
wait_for_colour() {
    for _ in $(seq 100); do
        [ "$(x11_screen_colour "$1" "$2")" = "$3" ] && return 0
        sleep 0.2
    done
    return 1
}

"$py" -c 'from PIL import Image; Image.new("RGBA", (256, 256), (255, 255, 255, 255)).save("icon.ico", sizes=[(s, s) for s in (256, 128, 64, 32, 16)])'
cp icon.ico icon.before

x11_start_editor "$work/stdout" "$work/stderr" "$work/icon.ico" || exit 1
# The frame manager's thumbnails are the black-outlined squares in the right half of the
# window, largest frame at the top: the lowest is the 16 frame's.
find_thumbnail() {
    "$py" - shot.png <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()
BLACK = (0, 0, 0)
def outlined_square(x, y):
    side = 0
    while x + side < w and px[x + side, y] == BLACK:
        side += 1
    if side < 20 or y + side > h or px[x + side // 2, y + side // 2] == BLACK:
        return 0
    edges = all(px[x, y + d] == BLACK and px[x + side - 1, y + d] == BLACK and px[x + d, y + side - 1] == BLACK
                for d in range(side))
    return side if edges else 0
boxes = []
for y in range(1, h):
    for x in range(w // 2, w):
        if px[x, y] == BLACK and px[x - 1, y] != BLACK and px[x, y - 1] != BLACK:
            side = outlined_square(x, y)
            if side:
                boxes.append((y, x, side))
if len(boxes) < 5:
    sys.exit("not every frame's thumbnail shows yet")
y, x, side = max(boxes)
print(x + side // 2, y + side // 2)
PY
}
thumb=""
for _ in $(seq 100); do
    import -window root shot.png
    thumb="$(find_thumbnail 2>/dev/null)" && break
    sleep 0.2
done
[ -n "$thumb" ] || fail "the thumbnails never showed"
read -r tx ty <<<"$thumb"
xdotool mousemove --sync "$tx" "$ty" click 1
# The 16 frame, fitted when first shown, at scale 8: centred, 128 screen pixels a side.
sleep 0.5
x11_canvas_to_corner || fail "the editor window was not found"
grid=""
for _ in $(seq 50); do
    import -window root shot.png
    grid="$("$py" "$src/tests/e2e/find_grid.py" shot.png 2>/dev/null)" && break
    sleep 0.2
done
[ -n "$grid" ] || fail "the 16 frame's grid never showed at scale 8"
read -r gx gy <<<"$grid"
# Only the 16 frame's 128 pixels carry the grid: one block beyond them is outside the frame.
[ "$(x11_screen_colour $((gx + 16 * 8 + 4)) $((gy + 4)))" != "#DDDDDD" ] || fail "the 16 frame was not selected"

for p in "3 4" "10 12"; do
    read -r x y <<<"$p"
    xdotool mousemove --sync $((gx + x * 8 + 4)) $((gy + y * 8 + 4)) click 1
    wait_for_colour $((gx + x * 8 + 4)) $((gy + y * 8 + 4)) "#000000" || fail "the click on pixel ($x, $y) did not draw"
done

xdotool key ctrl+s
for _ in $(seq 300); do cmp -s icon.ico icon.before || break; sleep 0.1; done
cmp -s icon.ico icon.before && fail "Control+s did not save"
kill -0 "$app" 2>/dev/null || fail "the editor ended"
# Still on the screen after Save: the canvas shows the frame as saved.
for p in "3 4" "10 12"; do
    read -r x y <<<"$p"
    [ "$(x11_screen_colour $((gx + x * 8 + 4)) $((gy + y * 8 + 4)))" = "#000000" ] || fail "pixel ($x, $y) is gone from the canvas after Save"
done

"$build/glimmerdraw-ico" --list icon.ico
"$py" - icon.ico <<'PY' || fail "the hand edits are not in the saved icon as drawn"
import sys
from PIL import Image
def frame(side):
    im = Image.open(sys.argv[1])
    im.size = (side, side)
    return im.convert("RGBA").load()
small, large = frame(16), frame(256)
print("16 frame: (3, 4)", small[3, 4], "(10, 12)", small[10, 12], "(0, 0)", small[0, 0], "; 256 frame: (3, 4)", large[3, 4])
sys.exit(0 if small[3, 4] == small[10, 12] == (0, 0, 0, 255) and small[0, 0] == large[3, 4] == (255, 255, 255, 255) else 1)
PY
echo "hand edits of the 16 frame: on the screen and in the file after Control+s"
