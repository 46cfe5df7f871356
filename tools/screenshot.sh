#!/usr/bin/env bash
# Makes docs/screenshot.png: the real editor window under Xvfb and openbox, with a layered demo
# document open (a plate, a badge and a rim shown in Dark alone: the document of
# docs/appearances.png, which this script makes again too), the Layers panel over the frames,
# the 32 x 32 frame zoomed in and the preview strip under it. Needs a built editor (scripts/run
# or scripts/test builds one); builds the figure's program itself. With a language ("de"), the
# editor in that language, docs/screenshot-LANGUAGE.png.
# Usage: tools/screenshot.sh [BUILD_DIR [LANGUAGE]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
language="${2:-}"
shot=docs/screenshot${language:+-$language}.png
unset LC_ALL LC_MESSAGES
if [ -n "$language" ]; then
    export LANGUAGE="$language" LANG="${language}_$(echo "$language" | tr a-z A-Z).UTF-8"
else
    export LANGUAGE= LANG=C.UTF-8
fi

if [ -z "${GLIMMER_IN_XVFB:-}" ]; then
    export GLIMMER_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1400x1000x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The demo document, and the figure of its three appearances.
cmake --build "$build" --target appearances_figure >/dev/null
QT_QPA_PLATFORM=offscreen "$build/appearances_figure" "$root" "$work"

export XDG_DATA_HOME="$work/xdg" HOME="$work"
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
"$build/glimmerdraw" "$work/badge.glimmer" &
app=$!
trap 'kill $app $wm 2>/dev/null || true; rm -rf "$work"' EXIT
wid="$(timeout 30 xdotool search --sync --onlyvisible --name 'Glimmerdraw v6\.2$' | head -n 1)"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"

# Show the 32 x 32 frame: press its thumbnail (the fourth black-bordered box on the right),
# then zoom in with the wheel over the canvas.
import -window root "$work/full.png"
read -r tx ty < <(/usr/bin/python3 - "$work/full.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
px = img.load()
left, top, width, height = map(int, sys.argv[2:6])
boxes = []
for y in range(top, top + height - 66):
    for x in range(left + width // 2, left + width - 66):
        edges = [(x + d, y) for d in range(66)] + [(x, y + d) for d in range(66)]
        edges += [(x + 65, y + d) for d in range(66)] + [(x + d, y + 65) for d in range(66)]
        if all(px[a, b] == (0, 0, 0) for a, b in edges):
            if not boxes or y - boxes[-1][1] > 10:
                boxes.append((x, y))
            break
x, y = boxes[3]
print(x + 33, y + 33)
PY
)
xdotool mousemove --sync "$tx" "$ty" click 1
xdotool mousemove --sync $((X + 400)) $((Y + 300))
for _ in 1; do
    xdotool click 4
    sleep 0.1
done
sleep 1
import -window root "$work/full.png"
eval "$(xdotool getwindowgeometry --shell "$wid")"
convert "$work/full.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/$shot"
echo "wrote $shot (${WIDTH}x${HEIGHT})"
