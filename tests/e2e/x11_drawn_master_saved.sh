#!/usr/bin/env bash
# The real editor in a real X server keeps a master drawn by hand when a larger size is added:
# New (32), two lines and a rectangle drawn with the shape tools, Add Size 48, Control+s into a
# new file. The canvas still shows the 32 as drawn, block for block (black or white, none of the
# greys that a 32 made again from the 48 would show), and the file's 32 is those pixels.
# Usage: x11_drawn_master_saved.sh BUILD_DIR SOURCE_DIR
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
# Without a window manager, keys go where the X focus is: on the editor's window.
focus_editor() { xdotool windowfocus --sync "$(x11_find_window 'Glimmerdraw v6\.2$' 10)"; }
# wait_gone TITLE_REGEX: until no window has that title (30 s at most).
wait_gone() {
    local deadline=$((SECONDS + 30))
    until x11_window_gone "$1"; do ((SECONDS < deadline)) || fail "the window $1 stays"; done
}

x11_start_editor "$work/stdout" "$work/stderr" || exit 1
sleep 1
focus_editor
xdotool key ctrl+n
x11_find_window '^New Icon$' 30 >/dev/null || fail "no New Icon prompt"
sleep 0.5
xdotool type 32
xdotool key Return
wait_gone '^New Icon$'
sleep 0.5

# The 32 frame at scale 8, centred: its grid's corner on the screen.
focus_editor
x11_canvas_to_corner || fail "the editor window was not found"
grid=""
for _ in $(seq 50); do
    import -window root shot.png
    grid="$("$py" "$src/tests/e2e/find_grid.py" shot.png 2>/dev/null)" && break
    sleep 0.2
done
[ -n "$grid" ] || fail "the 32 frame's grid never showed at scale 8"
read -r gx gy <<<"$grid"
[ "$(x11_screen_colour $((gx + 32 * 8 + 4)) $((gy + 4)))" != "#DDDDDD" ] || fail "the frame shown is not the 32"
at() { echo $((gx + $1 * 8 + 4)) $((gy + $2 * 8 + 4)); }
# drag_shape KEY X0 Y0 X1 Y1: the tool of KEY from image pixel (X0, Y0) to (X1, Y1).
drag_shape() {
    focus_editor
    xdotool key "$1"
    sleep 0.3
    read -r ax ay <<<"$(at "$2" "$3")"
    read -r bx by <<<"$(at "$4" "$5")"
    xdotool mousemove --sync "$ax" "$ay" mousedown 1
    xdotool mousemove --sync $(((ax + bx) / 2)) $(((ay + by) / 2))
    xdotool mousemove --sync "$bx" "$by" mouseup 1
    sleep 0.3
}
drag_shape l 2 2 29 29
drag_shape l 29 2 2 29
drag_shape r 8 10 23 21
for p in "2 2" "29 2" "8 15" "23 21"; do
    read -r x y <<<"$p"
    read -r sx sy <<<"$(at "$x" "$y")"
    [ "$(x11_screen_colour "$sx" "$sy")" = "#000000" ] || fail "pixel ($x, $y) was not drawn"
done

# blocks PNG: the 32 x 32 blocks of the canvas in the screenshot, one character each: #
# black, . white, ? anything else.
blocks() {
    "$py" - "$1" "$gx" "$gy" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
gx, gy = int(sys.argv[2]), int(sys.argv[3])
for y in range(32):
    row = ""
    for x in range(32):
        c = img.getpixel((gx + x * 8 + 4, gy + y * 8 + 4))
        row += "#" if c == (0, 0, 0) else "." if c == (255, 255, 255) else "?"
    print(row)
PY
}
import -window root drawn.png
blocks drawn.png >drawn.txt
grep -q '?' drawn.txt && fail "the drawing shows colours other than black and white: $(cat drawn.txt)"

# Add Size...: the button at the foot of the Frames panel, found on the screen as the lowest
# long run of one colour, other than the panel's, in the window's right column.
x11_window_geometry 'Glimmerdraw v6\.2$'
button="$("$py" - drawn.png "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x0, y0, w, h = (int(v) for v in sys.argv[2:6])
left, right = x0 + w * 4 // 5, x0 + w - 4
panel = img.getpixel((x0 + w - 6, y0 + h // 2))
for y in range(y0 + h - 30, y0 + h // 2, -1):
    run = best = 0
    for x in range(left, right):
        c = img.getpixel((x, y))
        run = run + 1 if c != panel and c == img.getpixel((x - 1, y)) else 0
        best = max(best, run)
    if best >= 80:
        print((left + right) // 2, y - 8)
        sys.exit(0)
sys.exit(1)
PY
)" || fail "the Add Size button was not found"
read -r bx by <<<"$button"
xdotool mousemove --sync "$bx" "$by" click 1
x11_find_window '^Add Size$' 30 >/dev/null || fail "no Add Size prompt after a click at $bx, $by"
sleep 0.5
xdotool key ctrl+a
xdotool type 48
xdotool key Return
wait_gone '^Add Size$'
sleep 1  # the frames made from the new master arrive

focus_editor
xdotool key ctrl+s
x11_find_window '^Save Icon$' 30 >/dev/null || fail "no Save Icon dialog"
sleep 0.5
xdotool type --delay 5 "$work/drawn.ico"
xdotool key Return
for _ in $(seq 300); do [ -s drawn.ico ] && break; sleep 0.1; done
[ -s drawn.ico ] || fail "Control+s did not write drawn.ico"
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "the editor ended"

# The canvas shows the 32 as it was drawn, block for block.
import -window root saved.png
blocks saved.png >saved.txt
cmp -s drawn.txt saved.txt || fail "the canvas changed after Add Size and Save: $(diff drawn.txt saved.txt)"

"$build/glimmerdraw-ico" --list drawn.ico
"$py" - drawn.ico drawn.txt <<'PY' || fail "the 32 in the file is not the 32 as drawn"
import sys
from PIL import Image
ico = Image.open(sys.argv[1])
sizes = sorted(ico.info.get("sizes", ico.ico.sizes()))
print("sizes in the file:", sizes)
assert (48, 48) in sizes and (32, 32) in sizes, sizes
ico.size = (32, 32)
small = ico.convert("RGBA")
drawn = open(sys.argv[2]).read().split()
for y in range(32):
    for x in range(32):
        r, g, b, a = small.getpixel((x, y))
        want = (0, 0, 0, 255) if drawn[y][x] == "#" else None
        if want:
            assert (r, g, b, a) == want, f"({x}, {y}) is {(r, g, b, a)}, drawn black"
        else:
            assert a == 0, f"({x}, {y}) is {(r, g, b, a)}, drawn transparent"
print("the 32 is as drawn:", sum(row.count("#") for row in drawn), "black pixels, the rest transparent")
PY
echo "x11 drawn master: kept as drawn after Add Size and Save"
