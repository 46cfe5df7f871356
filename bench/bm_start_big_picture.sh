#!/usr/bin/env bash
# Times the editor started with an 8000 x 8000 PNG named on the command line, under Xvfb: the
# seconds from the start to the window's first content on the screen (the blank document, or
# already the picture), and to the picture (the colour of image pixel (1, 1), read off the
# screen; a window that is mapped but not yet painted does not count). Prints the median of
# RUNS runs.
# Usage: bench/bm_start_big_picture.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
runs="${2:-5}"
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"

. "$src/tests/e2e/lib/x11.sh"
x11_enter
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'

/usr/bin/python3 - "$work" <<'PY'
import os, sys
from PIL import Image
im = Image.new("RGB", (8000, 8000), (0, 160, 0))
im.paste(Image.frombytes("RGB", (8000, 40), os.urandom(8000 * 40 * 3)), (0, 7960))
im.save(os.path.join(sys.argv[1], "big.png"), compress_level=1)
PY

# Where image pixel (1, 1) shows: from the blank document's grid.
x11_start_editor "$work/stdout" "$work/stderr" || exit 1
sleep 1
import -window root "$work/shot.png"
read -r gx gy < <(/usr/bin/python3 "$src/tests/e2e/find_grid.py" "$work/shot.png")
kill "$app"
wait "$app" 2>/dev/null || true

run() {
    x11_time_start $((gx + 12)) $((gy + 12)) '#00A000' "$@" || { echo "no picture: $*" >&2; exit 1; }
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
}

bare=()
windows=()
pictures=()
for ((i = 0; i < runs; i++)); do
    run
    bare+=("$shown")
    run "$work/big.png"
    windows+=("$shown")
    pictures+=("$pictured")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "without a file, window shown: $(median "${bare[@]}") s  (runs: ${bare[*]})"
echo "8000 x 8000 PNG, window shown: $(median "${windows[@]}") s  (runs: ${windows[*]})"
echo "8000 x 8000 PNG, picture shown: $(median "${pictures[@]}") s  (runs: ${pictures[*]})"
