#!/usr/bin/env bash
# Starts the real editor on a 1280 x 800 screen with a window manager (openbox), at scale 1 and
# at QT_SCALE_FACTOR=2, and reads the geometry of its windows off the X server: the main window
# with its frame lies on the screen, and so do the Add Size button, the preview strip, the status
# bar with its colour and file fields, and the first frame row's remove button (inside the
# Frames panel). Then the window is made as large as the screen's free area allows, and as
# small as 1120 x 560, and must take those sizes with everything still on the screen.
# The editor runs with QT_USE_NATIVE_WINDOWS=1: each control is an X window of its own, titled
# with its object name (name_native_windows), which xwininfo lists with its place.
# With GLIMMER_X11_SHOTS=FOLDER the screenshots are kept there.
# Usage: x11_small_screen.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"

command -v openbox >/dev/null || { echo "openbox is not installed: skipped"; exit 0; }

x11_screen=1280x800x24
. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_window_manager || exit 1
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
export QT_USE_NATIVE_WINDOWS=1

# check_on_screen LABEL: every named window lies on the screen; prints what it measured.
check_on_screen() {
    local label="$1" window
    window="$(x11_find_window 'Glimmerdraw v6\.2$' 20)" || x11_fail "$label: no window"
    xwininfo -root -tree >"$work/tree.txt"
    xprop -id "$window" _NET_FRAME_EXTENTS >"$work/extents.txt" || true
    xwininfo -id "$window" >"$work/main.txt"
    import -window root "$work/$label.png"
    [ -z "${GLIMMER_X11_SHOTS:-}" ] || cp "$work/$label.png" "$GLIMMER_X11_SHOTS/"
    /usr/bin/python3 - "$label" "$work/tree.txt" "$work/extents.txt" "$work/main.txt" <<'PY' || x11_fail "$label"
import re, sys
label, tree, extents, main = sys.argv[1:]
W, H = 1280, 800
text = open(main).read()
field = lambda name: int(re.search(name + r":\s+(-?\d+)", text).group(1))
x, y, w, h = field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")
m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", open(extents).read())
left, right, top, bottom = map(int, m.groups()) if m else (0, 0, 0, 0)
errors = []
if not (x - left >= 0 and y - top >= 0 and x + w + right <= W and y + h + bottom <= H):
    errors.append(f"the window with its frame, {w + left + right}x{h + top + bottom} at "
                  f"({x - left}, {y - top}), is not within the {W}x{H} screen")
print(f"{label}: window {w}x{h} at ({x}, {y}), frame {left},{right},{top},{bottom}")
found = {}
line = re.compile(r'"([a-z_0-9]+)": \(.*?\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')
for row in open(tree):
    g = line.search(row)
    if g:
        name = g.group(1)
        cw, ch, cx, cy = map(int, g.group(2, 3, 4, 5))
        found[name] = (cx, cy, cw, ch)
for name in ("add_size", "preview_strip", "status_bar", "status_color", "file_status", "remove_frame_256",
             "frames", "colors", "canvas"):
    if name not in found:
        errors.append(f"no window named {name}")
        continue
    cx, cy, cw, ch = found[name]
    print(f"  {name}: {cw}x{ch} at ({cx}, {cy})")
    if cw <= 0 or ch <= 0 or cx < x or cy < y or cx + cw > x + w or cy + ch > y + h:
        errors.append(f"{name} ({cw}x{ch} at ({cx}, {cy})) is not within the window")
if "remove_frame_256" in found and "frames" in found:
    rx, ry, rw, rh = found["remove_frame_256"]
    fx, fy, fw, fh = found["frames"]
    if rx < fx or rx + rw > fx + fw:
        errors.append("the first row's remove button lies outside the Frames panel")
for e in errors:
    print("FAIL:", e, file=sys.stderr)
sys.exit(1 if errors else 0)
PY
}

# resize_to WIDTH HEIGHT LABEL: the window's inside is made WIDTH x HEIGHT, its frame at the
# screen's top-left corner; it must take that size.
resize_to() {
    local window
    window="$(x11_find_window 'Glimmerdraw v6\.2$' 20)" || x11_fail "no window"
    xdotool windowmove --sync "$window" "$left" "$top" >/dev/null 2>&1 || xdotool windowmove "$window" "$left" "$top"
    xdotool windowsize --sync "$window" "$1" "$2" >/dev/null 2>&1 || xdotool windowsize "$window" "$1" "$2"
    sleep 1
    x11_window_geometry 'Glimmerdraw v6\.2$'
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] || x11_fail "$3: asked for $1x$2, the window is ${WIDTH}x$HEIGHT"
    check_on_screen "$3"
}

for scale in 1 2; do
    export QT_SCALE_FACTOR=$scale
    x11_start_editor "$work/stdout" "$work/stderr" || exit 1
    sleep 2
    check_on_screen "scale_${scale}_first"
    # The free area under openbox's frame: its title bar and borders, from the window's extents.
    read -r left right top bottom < <(xprop -id "$(x11_find_window 'Glimmerdraw v6\.2$' 5)" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    # (Qt sizes the window in its own pixels: whole multiples of the scale.)
    resize_to $(((1280 - left - right) / scale * scale)) $(((800 - top - bottom) / scale * scale)) \
        "scale_${scale}_whole_screen"
    resize_to 1120 560 "scale_${scale}_small"
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
done
echo "x11 small screen: ok"
