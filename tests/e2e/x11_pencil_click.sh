#!/usr/bin/env bash
# Starts the real editor in a real X server, clicks inside the canvas with the pencil and
# checks on screenshots that the clicked block turned black while the rest of the canvas
# stays white under the #ddd grid; then File > Quit asks about the unsaved drawing.
# Usage: x11_pencil_click.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
x11_start_editor "$work/stdout" "$work/stderr" || exit 1
sleep 1
x11_canvas_to_corner
import -window root "$work/before.png"

# Find the canvas from the screen: the grid's top-left corner.
read -r gx gy < <(/usr/bin/python3 "$src/tests/e2e/find_grid.py" "$work/before.png")
echo "grid origin on screen: $gx $gy"
# Image pixel (10, 5) at scale 8.
xdotool mousemove --sync $((gx + 10 * 8 + 4)) $((gy + 5 * 8 + 4)) click 1
sleep 1
import -window root "$work/after.png"
/usr/bin/python3 "$src/tests/e2e/check_click.py" "$work/before.png" "$work/after.png" "$gx" "$gy"

# File > Quit after drawing asks first: the "Unsaved Changes" box. Escape (Cancel) keeps the
# editor running with its drawing; Discard then ends it with success.
x11_window_geometry 'Glimmerdraw v6\.2$'
choose_quit() {
    xdotool mousemove --sync $((X + 20)) $((Y + 8)) click 1
    sleep 0.5
    xdotool key Up Return
}
wait_for_box() {
    x11_find_window '^Unsaved Changes$' 10 >/dev/null || { echo "no \"Unsaved Changes\" box after Quit"; exit 1; }
    sleep 0.5
}
choose_quit
wait_for_box
xdotool key Escape
sleep 1
if ! kill -0 $app 2>/dev/null; then echo "Cancel ended the editor"; exit 1; fi
if ! x11_window_gone '^Unsaved Changes$'; then echo "the box stayed after Cancel"; exit 1; fi
import -window root "$work/cancelled.png"
/usr/bin/python3 "$src/tests/e2e/check_click.py" "$work/before.png" "$work/cancelled.png" "$gx" "$gy"

choose_quit
wait_for_box
xdotool key alt+d
status=0
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
if kill -0 $app 2>/dev/null; then echo "Discard did not end the editor"; exit 1; fi
wait $app || status=$?
[ "$status" -eq 0 ] || { echo "editor ended with status $status"; exit 1; }
if [ -s "$work/stdout" ]; then echo "unexpected output on standard output:"; cat "$work/stdout"; exit 1; fi
echo "x11 pencil click, unsaved changes on Quit: ok"
