#!/usr/bin/env bash
# glimmerdraw-ico --target all as a build script runs it, its files read by the peers: the
# .icns by Pillow (every size it reads, the same pixels as the .iconset's PNGs and as our own
# frames) and by icns2png (the is32/il32 entries), the .ico files by Pillow, the PNGs as 8-bit
# RGBA. Usage: targets_peers.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
bin="$build/glimmerdraw-ico"
py=/usr/bin/python3  # the system Python, which has Pillow
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v icns2png >/dev/null || { echo "SKIP: icns2png (icnsutils) is missing"; exit 0; }

# A 1024 picture with every level of alpha, and a hand-drawn 16 in an icon.
"$py" - <<'PY'
from PIL import Image
def pattern(side, seed):
    im = Image.new("RGBA", (side, side))
    im.putdata([((x * 7 + y * 3 + seed) & 255, (x * x + y * 5) & 255, (y * y // 3 + x) & 255,
                 0 if (x + y) % 17 == 0 else ((x ^ y) * 5 + seed) & 255)
                for y in range(side) for x in range(side)])
    return im
pattern(1024, 1).save("logo.png")
pattern(16, 9).save("hand16.png")
PY

env -u DISPLAY "$bin" logo.png --target all --iconset -o out 2>err.txt || fail "export failed: $(cat err.txt)"
# What the targets derive of a plain picture is said, and nothing else.
! grep -v -e "no plate" -e "no Dark appearance" -e "Mono is derived" -e "tinted icon is derived" \
    -e "is not an application id" err.txt || fail "unexpected stderr: $(cat err.txt)"
"$bin" logo.png --target macos -o single.icns || fail "a single .icns failed"
cmp -s single.icns out/macos/logo.icns || fail "the single .icns differs from the set's"

"$py" - <<'PY' || fail "the peers disagree"
import glob, json, os
from PIL import Image
icns = Image.open("out/macos/logo.icns")
assert icns.format == "ICNS", icns.format
names = {16: "icon_16x16.png", 32: "icon_32x32.png", 64: "icon_32x32@2x.png", 128: "icon_128x128.png",
         256: "icon_256x256.png", 512: "icon_512x512.png", 1024: "icon_512x512@2x.png"}
read = set()
for (w, h, scale) in icns.info["sizes"]:
    icns.size = (w, h, scale)
    icns.load()
    side = w * scale
    ours = Image.open("out/macos/logo.iconset/" + names[side]).convert("RGBA")
    assert icns.im.size == (side, side), (side, icns.im.size)
    assert icns.convert("RGBA").tobytes() == ours.tobytes(), f"Pillow reads other pixels at {side}"
    read.add(side)
assert read == set(names), read
for png in glob.glob("out/**/*.png", recursive=True):
    im = Image.open(png)
    # The Play Store's icon is opaque, 24-bit; every other PNG 8-bit RGBA.
    assert im.mode == ("RGB" if png.endswith("play-store-512.png") else "RGBA"), (png, im.mode)
for ico in ("out/windows/logo.ico", "out/tray/logo-tray.ico"):
    icon = Image.open(ico)
    for size in icon.info["sizes"]:
        assert icon.ico.getimage(size).size == size, (ico, size)
favicon = Image.open("out/web/favicon.ico")
assert sorted(favicon.info["sizes"]) == [(16, 16), (32, 32), (48, 48)], favicon.info["sizes"]
manifest = json.load(open("out/web/site.webmanifest"))
for icon in manifest["icons"]:
    w, h = map(int, icon["sizes"].split("x"))
    assert Image.open("out/web" + icon["src"]).size == (w, h), icon
PY

# icns2png reads the RLE entries with their masks: the same pixels as the iconset's 16 and 32.
mkdir x
# (libicns 0.8.1 names the PNG elements it cannot parse on standard error and goes on.)
icns2png -x -o x out/macos/logo.icns >/dev/null 2>&1 || fail "icns2png cannot read the .icns"
"$py" - <<'PY' || fail "icns2png reads other pixels"
from PIL import Image
for side, name in ((16, "icon_16x16.png"), (32, "icon_32x32.png")):
    theirs = Image.open(f"x/logo_{side}x{side}x32.png").convert("RGBA")
    ours = Image.open("out/macos/logo.iconset/" + name).convert("RGBA")
    assert theirs.tobytes() == ours.tobytes(), side
PY
echo "targets peers: ok"
