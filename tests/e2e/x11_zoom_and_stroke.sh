#!/usr/bin/env bash
# Starts the real editor in a real X server, twice:
#  1. with a 256 x 256 picture whose four corners carry four colours: the picture shows whole
#     at start (fitted to the canvas); zoomed in to 8 at its corner it does not; zooms out with
#     the wheel until the screen shows all four corners at once, a square of the right size;
#  2. blank: drags the pencil in jumps of 5 image pixels per motion event and checks that
#     every pixel on the way is painted, then quits with Control+q (discarding the drawing).
# Neither run may print anything: the picture carries a damaged colour profile, which makes
# the PNG reader warn, and Qt's own start-up notices stay off the console too.
# Usage: x11_zoom_and_stroke.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'

py=/usr/bin/python3

start_editor() {  # start_editor NAME [FILE]
    local name="$1"
    shift
    x11_start_editor "$work/$name.stdout" "$work/$name.stderr" "$@" || exit 1
    sleep 1
}

quiet_or_fail() {  # quiet_or_fail NAME
    for stream in stdout stderr; do
        if [ -s "$work/$1.$stream" ]; then
            echo "unexpected output on standard ${stream#std} ($1):"
            cat "$work/$1.$stream"
            exit 1
        fi
    done
}

# ---- 1. Zoom out until the whole 256 x 256 picture shows -------------------------------------
"$py" - "$work/corners.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
corners = {(0, 0): (201, 31, 41), (1, 0): (31, 181, 61), (0, 1): (41, 61, 211), (1, 1): (191, 41, 201)}
rows = []
for y in range(256):
    row = bytearray(b"\0")
    for x in range(256):
        c = corners.get((x // 240, y // 240)) if (x < 16 or x >= 240) and (y < 16 or y >= 240) else None
        row += bytes(c + (255,)) if c else b"\0\0\0\0"
    rows.append(bytes(row))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 256, 256, 8, 6, 0, 0, 0))
png += chunk(b"iCCP", b"broken\0\0" + zlib.compress(b"no profile here" * 3))  # libpng warns
png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY

start_editor zoom "$work/corners.png"
cat >"$work/corners.py" <<'PY'
"""Prints the scale at which the four corner squares show, or "missing COLOURS"."""
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
left, top, width, height = map(int, sys.argv[2:6])
px = img.load()
want = {"red": (201, 31, 41), "green": (31, 181, 61), "blue": (41, 61, 211), "magenta": (191, 41, 201)}
boxes = {}
for y in range(top, min(top + height, img.height)):
    for x in range(left, min(left + width, img.width)):
        for name, c in want.items():
            if px[x, y] == c:
                b = boxes.setdefault(name, [x, y, x, y])
                b[0], b[1], b[2], b[3] = min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y)
missing = [n for n in want if n not in boxes]
if missing:
    print("missing", *missing)
    sys.exit(0)
# Each corner square is 16 image pixels wide; the four lie 240 image pixels apart.
r, g, b, m = (boxes[n] for n in ("red", "green", "blue", "magenta"))
side = r[2] - r[0] + 1
scale = round(side / 16)
errors = []
for name, box in boxes.items():
    if abs((box[2] - box[0] + 1) - side) > 1 or abs((box[3] - box[1] + 1) - side) > 1:
        errors.append(f"{name} square is {box[2] - box[0] + 1} x {box[3] - box[1] + 1}, red is {side}")
for name, box, dx, dy in (("green", g, 240, 0), ("blue", b, 0, 240), ("magenta", m, 240, 240)):
    if abs(box[0] - r[0] - dx * scale) > 1 or abs(box[1] - r[1] - dy * scale) > 1:
        errors.append(f"{name} square at {box[0]},{box[1]}, red at {r[0]},{r[1]}, scale {scale}")
if errors:
    print("wrong", "; ".join(errors))
else:
    print("scale", scale)
PY
import -window root "$work/zoom0.png"
# The fitted frame on screen: from the red corner (the enlarged frame's top-left corner, just
# inside the canvas's grey outline) right and down as far as it shows white, grid or picture;
# the thumbnails on the right (black borders) and the strip below show the corners too and
# must not count.
read -r cx0 cy0 cx1 cy1 < <("$py" - "$work/zoom0.png" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
px = img.load()
red, canvas, outline = (201, 31, 41), {(255, 255, 255), (0xDD, 0xDD, 0xDD), (201, 31, 41)}, (0x80, 0x80, 0x80)
start = next(((x, y) for y in range(img.height) for x in range(2, img.width)
              if px[x, y] == red and outline in (px[x - 1, y], px[x - 2, y])), None)
if start is None:
    sys.exit("the red corner is not on screen")
x0, y0 = start[0] - 1, start[1] - 1  # the grid line over the square's first column and row
x1, y1 = x0, y0
while x1 + 1 < img.width and px[x1 + 1, y0 + 200] in canvas:
    x1 += 1
while y1 + 1 < img.height and px[x0 + 200, y1 + 1] in canvas:
    y1 += 1
print(x0, y0, x1 + 1, y1 + 1)
PY
)
echo "canvas view on screen: ($cx0, $cy0) to ($cx1, $cy1)"
region="$cx0 $cy0 $((cx1 - cx0)) $((cy1 - cy0))"
read -r what rest < <("$py" "$work/corners.py" "$work/zoom0.png" $region)
echo "at start: $what $rest"
[ "$what" = scale ] || { echo "the whole picture does not show at start-up ($what $rest)"; exit 1; }
x11_canvas_to_corner
import -window root "$work/zoomed.png"
read -r what rest < <("$py" "$work/corners.py" "$work/zoomed.png" $region)
echo "zoomed in to 8: $what $rest"
[ "$what" = missing ] || { echo "the whole picture shows at 8 ($what $rest)"; exit 1; }
rx=$cx0
ry=$cy0
xdotool mousemove --sync $((rx + 150)) $((ry + 150))
shown=""
for step in 1 2 3 4; do
    xdotool click 5  # the wheel turned towards the user: one step out
    sleep 0.7
    import -window root "$work/zoom$step.png"
    read -r what rest < <("$py" "$work/corners.py" "$work/zoom$step.png" $region)
    echo "after $step step(s) out: $what $rest"
    [ "$what" = wrong ] && exit 1
    if [ "$what" = scale ]; then shown="$rest"; break; fi
done
[ -n "$shown" ] || { echo "four steps out and the four corners never showed together"; exit 1; }
kill $app
wait $app 2>/dev/null || true
quiet_or_fail zoom

# ---- 2. A fast drag leaves no gaps ---------------------------------------------------------
start_editor stroke
x11_canvas_to_corner
import -window root "$work/before.png"
read -r gx gy < <("$py" "$src/tests/e2e/find_grid.py" "$work/before.png")
echo "grid origin on screen: $gx $gy"
# Image pixels visited by the pointer, one motion event each: jumps of 5 across, aslant, down.
path="5,5 10,5 15,5 20,5 25,5 30,5 35,5 40,5 45,5 50,5 55,5 60,5 55,10 50,15 45,20 40,25 35,30 35,35 35,40 35,45 35,50 35,55 35,60"
first=1
for p in $path; do
    x=${p%,*}
    y=${p#*,}
    xdotool mousemove --sync $((gx + x * 8 + 4)) $((gy + y * 8 + 4))
    if [ $first = 1 ]; then
        xdotool mousedown 1
        first=0
    fi
done
xdotool mouseup 1
sleep 1
import -window root "$work/after.png"
"$py" - "$work/after.png" "$gx" "$gy" "$path" <<'PY'
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
gx, gy = int(sys.argv[2]), int(sys.argv[3])
points = [tuple(map(int, p.split(","))) for p in sys.argv[4].split()]

def line(x0, y0, x1, y1):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        yield x0, y0
        if (x0, y0) == (x1, y1):
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy

painted = set()
for a, b in zip(points, points[1:]):
    painted.update(line(*a, *b))
errors = []
for y in range(0, 62):  # the rows the canvas shows above the preview strip
    for x in range(0, 70):
        got = px[gx + x * 8 + 4, gy + y * 8 + 4]
        want = (0, 0, 0) if (x, y) in painted else (255, 255, 255)
        if got != want:
            errors.append(f"image pixel ({x}, {y}): got {got}, want {want}")
if errors:
    print(f"{len(errors)} pixels wrong after the drag:")
    print("\n".join(errors[:20]))
    sys.exit(1)
print(f"the drag painted all {len(painted)} pixels on its way and nothing else")
PY

# Control+q quits: the drawing is not saved, so the "Unsaved Changes" box asks first, and
# Discard (Alt+d) ends the editor with success.
xdotool key ctrl+q  # to the window under the pointer: there is no window manager
box="$(x11_find_window '^Unsaved Changes$' 10)" || true
[ -n "$box" ] || { echo "no \"Unsaved Changes\" box after Control+q"; exit 1; }
sleep 0.5
xdotool key alt+d
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
if kill -0 $app 2>/dev/null; then echo "Control+q did not end the editor"; exit 1; fi
status=0
wait $app || status=$?
[ "$status" -eq 0 ] || { echo "editor ended with status $status"; exit 1; }
quiet_or_fail stroke
echo "x11 zoom out to the whole picture (scale $shown) and an unbroken stroke: ok"
