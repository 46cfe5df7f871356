#!/usr/bin/env bash
# Windows loads every .ico the targets write at each of its sizes: a document of layers (plate,
# art, Dark, Mono) exported to every target, and Wine (64-bit) loading the Windows icon, the
# web's favicon.ico and the tray's notification-area icon with LoadImageW(..., IMAGE_ICON, SIZE,
# SIZE, LR_LOADFROMFILE) in a program of ours built with MinGW-w64: each size loads as itself,
# and its middle pixel, drawn over black and over white, is the pixel Pillow reads there.
# Usage: targets_wine.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
bin="$build/glimmerdraw-ico"
py=/usr/bin/python3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$src/tests/e2e/lib/wine.sh"

x86_64-w64-mingw32-gcc -municode -O1 -o probe.exe "$src/tests/support/wine_icon_probe.c" -luser32 -lgdi32
"$build/layered_logo" logo.glimmer
"$bin" logo.glimmer --target all -o out --name org.example.Logo 2>err.txt || fail "the export failed: $(cat err.txt)"
"$bin" logo.glimmer --target tray --tray-from mono -o mono --name org.example.Logo 2>/dev/null ||
    fail "the tray export from Mono failed"

wine_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }
# Every size of every icon, as the directory lists them.
"$py" - out/windows/org.example.Logo.ico out/web/favicon.ico out/tray/org.example.Logo-tray.ico \
    mono/org.example.Logo-tray.ico >cases.txt <<'PY'
import sys
from PIL import Image
for path in sys.argv[1:]:
    for (w, h) in sorted(Image.open(path).info["sizes"]):
        print(path, w)
PY
args=()
while read -r file size; do args+=("$(wine_path "$file")" "$size"); done <cases.txt
wine probe.exe "${args[@]}" >probe.txt 2>probe.err || fail "the probe failed: $(cat probe.err)"

"$py" - cases.txt probe.txt <<'PY' || fail "Windows reads other icons than Pillow"
import sys
from PIL import Image
cases = [line.split() for line in open(sys.argv[1])]
lines = [line.split() for line in open(sys.argv[2])]
if len(lines) != len(cases):
    raise SystemExit(f"{len(cases)} loads asked, {len(lines)} answered")
for (path, size), answer in zip(cases, lines):
    size = int(size)
    if "failed" in answer or "unreadable" in answer:
        raise SystemExit(f"{path} at {size}: {' '.join(answer)}")
    if answer[3] != f"{size}x{size}":
        raise SystemExit(f"{path} at {size}: Windows loads {answer[3]}")
    image = Image.open(path).ico.getimage((size, size)).convert("RGBA")
    r, g, b, a = image.getpixel((size // 2, size // 2))
    for under, got in ((0, answer[5]), (255, answer[7])):
        want = [round((c * a + under * (255 - a)) / 255) for c in (r, g, b)]
        seen = [int(v) for v in got.split(",")]
        if max(abs(x - y) for x, y in zip(want, seen)) > 2:
            raise SystemExit(f"{path} at {size} over {under}: Windows draws {seen}, Pillow reads {want}")
print(f"wine loaded {len(cases)} icon sizes as Pillow reads them")
PY
