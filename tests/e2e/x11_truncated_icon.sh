#!/usr/bin/env bash
# Starts the real editor in a real X server with a five-image icon (256 as PNG, 48, 32, 24, 16)
# whose last 602 bytes are cut off: the window shows the 256 image and, above the canvas, the
# findings box that says what was left out, and no "Open Error" box comes up. The whole icon,
# for comparison, shows no box. Read off screenshots.
# Usage: x11_truncated_icon.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'

# The icon: a green 256, and smaller sizes of other colours, each a 32-bit bitmap.
/usr/bin/python3 - "$work" <<'PY'
import io, os, struct, sys
from PIL import Image
png = io.BytesIO()
Image.new("RGBA", (256, 256), (0, 160, 0, 255)).save(png, "PNG")
entries = [(png.getvalue(), 0)]
for side, colour in ((48, (200, 0, 0)), (32, (0, 0, 200)), (24, (200, 200, 0)), (16, (0, 200, 200))):
    rows = bytes((colour[2], colour[1], colour[0], 255)) * side * side
    mask = b"\0" * (((side + 31) // 32) * 4 * side)
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    entries.append((header + rows + mask, side))
out = struct.pack("<HHH", 0, 1, len(entries))
offset = 6 + 16 * len(entries)
for data, side in entries:
    out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b"".join(data for data, side in entries)
open(os.path.join(sys.argv[1], "whole.ico"), "wb").write(out)
open(os.path.join(sys.argv[1], "cut.ico"), "wb").write(out[:-602])
PY

# Counts the screen's pixels of the canvas's green and of the findings box's yellow.
count_colours() {
    import -window root "$work/shot.png"
    /usr/bin/python3 - "$work/shot.png" <<'PY'
import sys
from PIL import Image
colours = Image.open(sys.argv[1]).convert("RGB").getcolors(1 << 24)
counts = {c: n for n, c in colours}
print(counts.get((0, 160, 0), 0), counts.get((0xff, 0xf4, 0xce), 0))
PY
}

# Starts the editor with FILE and waits until the 256 image shows (and whatever comes with it).
show() {
    x11_start_editor "$work/stdout" "$work/stderr" "$1" || exit 1
    local deadline=$((SECONDS + 90))
    while :; do
        read -r green yellow < <(count_colours)
        ((green < 20000)) || break
        x11_window_gone '^Open Error$' || x11_fail "an Open Error box came up for $(basename "$1")"
        ((SECONDS < deadline)) || x11_fail "the 256 image of $(basename "$1") did not show"
        sleep 0.2
    done
    sleep 1  # what follows the frames (the box) has come by now
    read -r green yellow < <(count_colours)
    x11_window_gone '^Open Error$' || x11_fail "an Open Error box came up for $(basename "$1")"
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
}

show "$work/whole.ico"
echo "whole icon: $green green pixels, $yellow of the findings box"
((yellow == 0)) || x11_fail "the whole icon shows a findings box"
show "$work/cut.ico"
echo "icon cut short: $green green pixels, $yellow of the findings box"
((yellow > 5000)) || x11_fail "the icon cut short shows no findings box"
echo "x11 truncated icon: ok"
