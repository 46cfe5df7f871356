#!/usr/bin/env bash
# glimmerdraw-ico as a build script runs it: a real process without a display, its exit
# statuses and messages, and its icons read by the peers (Pillow, ImageMagick, icotool)
# with the same pixels. Usage: cli_peers.sh BUILD_DIR SOURCE_DIR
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
# No display of any kind: the converter must not need one.
ico() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$@"; }

[ -x "$bin" ] || fail "$bin is missing"
if ldd "$bin" | grep -q 'libQt6Widgets'; then fail "glimmerdraw-ico links Qt Widgets"; fi

# ---- Inputs, made here ---------------------------------------------------------------------
"$py" - <<'PY'
from PIL import Image
def pattern(w, h, seed):
    im = Image.new("RGBA", (w, h))
    im.putdata([((x * 7 + y * 3 + seed) & 255, (x * x + y * 5) & 255, (y * y // 3 + x) & 255,
                 0 if (x + y) % 17 == 0 else ((x ^ y) * 5 + seed) & 255)
                for y in range(h) for x in range(w)])
    return im
pattern(256, 256, 1).save("logo.png")
pattern(300, 200, 2).convert("RGB").save("photo.jpg", quality=90)
pattern(16, 16, 3).convert("RGB").save("tiny.bmp")
frames = [pattern(40, 40, s).convert("P") for s in (4, 5)]
frames[0].save("anim.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)
pattern(256, 256, 6).save("peer.ico", sizes=[(256, 256), (48, 48), (32, 32), (16, 16)])
PY
printf 'not a picture\n' >notes.txt

# ---- Invocations: arguments | status | first line of stderr (regex) | stdout (regex) ----------
check() {
    local want_status="$1" want_err="$2" want_out="$3"
    shift 3
    local status=0
    ico "$@" >out.txt 2>err.txt || status=$?
    local what="glimmerdraw-ico $*"
    [ "$status" = "$want_status" ] || fail "$what: status $status, want $want_status ($(cat err.txt))"
    if [ -n "$want_err" ]; then
        head -n1 err.txt | grep -Eq -- "$want_err" || fail "$what: stderr '$(head -n1 err.txt)' !~ $want_err"
    else
        [ ! -s err.txt ] || fail "$what: unexpected stderr: $(cat err.txt)"
    fi
    if [ -n "$want_out" ]; then
        grep -Eq -- "$want_out" out.txt || fail "$what: stdout !~ $want_out"
    else
        [ ! -s out.txt ] || fail "$what: unexpected stdout: $(cat out.txt)"
    fi
    if [ "$want_status" = 2 ]; then
        [ "$(wc -l <err.txt)" -gt 1 ] && sed -n 2p err.txt | grep -q '^Usage: glimmerdraw-ico' ||
            fail "$what: no usage after the message"
    fi
}
check 0 "" '^Usage: glimmerdraw-ico INPUT -o OUTPUT' --help
check 0 "" '^glimmerdraw-ico [0-9]+\.[0-9]+$' --version
check 2 '^glimmerdraw-ico: no input file given$' ""
check 2 '^glimmerdraw-ico: no output file given' "" logo.png
check 2 "^glimmerdraw-ico: unknown option '--resize'$" "" logo.png -o x.ico --resize
check 2 "^glimmerdraw-ico: --sizes: '1025' is not a side from 1 to 1024$" "" logo.png -o x.ico --sizes 256,1025
check 2 "^glimmerdraw-ico: --sizes: '0' is not a side from 1 to 1024$" "" logo.png -o x.ico --sizes 0
check 2 "^glimmerdraw-ico: --sizes: 'big' is not a side from 1 to 1024$" "" logo.png -o x.ico --sizes big
check 2 "^glimmerdraw-ico: option '-o' needs a value$" "" logo.png -o
check 2 '^glimmerdraw-ico: --list cannot be combined' "" --list peer.ico -o x.ico
check 1 '^glimmerdraw-ico: .*missing.png.*No such file or directory' "" missing.png -o x.ico
check 1 '^glimmerdraw-ico: Cannot open “notes.txt”: the file is not in an image format that can be read[.]$' "" notes.txt -o x.ico
# A short name that the description happens to contain is still given.
cp notes.txt a
check 1 '^glimmerdraw-ico: Cannot open “a”: .+' "" a -o x.ico
check 1 '^glimmerdraw-ico: Cannot open “notes.txt”: the file is not in an image format that can be read[.]$' "" --list notes.txt
# A picture lists its size and what the open does to its colours (an untagged one is sRGB).
check 0 "" $'^1\t[0-9]+x[0-9]+\tPNG\tsRGB$' --list logo.png
# A TGA header starts like an icon directory of no images: it is no icon.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\40\0\377\377\377\377' >t.tga
check 1 '^glimmerdraw-ico: Cannot open “t.tga”: the file is not in an image format that can be read[.]$' "" t.tga -o x.ico
check 1 '^glimmerdraw-ico: .*no-such-folder.*' "" logo.png -o no-such-folder/x.ico
[ ! -e x.ico ] || fail "a failed run wrote its output"

# A failed open leaves an existing output as it was, and writes one line only.
printf 'keep me' >kept.ico
check 1 '^glimmerdraw-ico: Cannot open “notes.txt”: .+' "" notes.txt -o kept.ico
[ "$(cat kept.ico)" = "keep me" ] || fail "a failed open touched the output"
[ "$(wc -l <err.txt)" = 1 ] || fail "more than one line on a failed open: $(cat err.txt)"

# ---- Conversions read back by the peers ----------------------------------------------------
for input in logo.png photo.jpg peer.ico; do
    check 0 "" "" "$input" -o "$input.out.ico"
done
# A picture smaller than 256 says once what was enlarged from it, naming its own size.
check 0 '^glimmerdraw-ico: tiny.bmp: 32, 64, 128 and 256 are larger than its largest image \(16 × 16\): made by enlarging it$' \
    "" tiny.bmp -o tiny.bmp.out.ico
[ "$(wc -l <err.txt)" = 1 ] || fail "said more than once: $(cat err.txt)"
check 0 '^glimmerdraw-ico: anim.gif: 64, 128 and 256 are larger than its largest image \(40 × 40\): made by enlarging it$' \
    "" anim.gif -o anim.gif.out.ico
check 0 "" "" logo.png -o sizes.ico --sizes 32,16
check 0 "" "" peer.ico -o odd.ico --sizes 48,24,20
check 0 "" "" peer.ico -o standard.ico --standard-sizes
check 0 "" "" logo.png -o arrow.cur --hotspot 100,200 --sizes 256,32
icotool -l arrow.cur | grep -q -- '--cursor --index=2 --width=32 --height=32 .*--hotspot-x=12 --hotspot-y=25$' ||
    fail "icotool does not read the scaled hotspot of arrow.cur: $(icotool -l arrow.cur)"
icotool -l arrow.cur | grep -q -- '--index=1 --width=256 .*--hotspot-x=100 --hotspot-y=200$' ||
    fail "icotool does not read the hotspot of arrow.cur: $(icotool -l arrow.cur)"
check 0 "" "" logo.png -o all.ico --sizes 16,32,64,128,256
cmp -s all.ico logo.png.out.ico || fail "--sizes with every size differs from no --sizes"

# Writing to a stream (a pipe) gives the same bytes as writing a file.
ico logo.png -o /dev/stdout | cmp -s - logo.png.out.ico || fail "-o /dev/stdout differs from the file"

check_with_peers() {  # FILE SIZE...
    local file="$1"
    shift
    local n=0 size
    rm -rf x && mkdir x
    icotool -x -o x "$file" || fail "icotool cannot extract $file"
    for size in "$@"; do
        n=$((n + 1))
        convert "$file[$((n - 1))]" -depth 8 "x/magick-$n.png" || fail "ImageMagick cannot read entry $n of $file"
    done
    "$py" - "$file" "$@" <<'PY' || fail "the peers disagree on $file"
import glob, sys
from PIL import Image
path, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
ico = Image.open(path)
assert ico.format == "ICO", ico.format
assert sorted(ico.info["sizes"], reverse=True) == [(s, s) for s in sizes], ico.info["sizes"]
for n, s in enumerate(sizes, 1):
    pillow = ico.ico.getimage((s, s)).convert("RGBA")
    magick = Image.open(f"x/magick-{n}.png").convert("RGBA")
    [extracted] = glob.glob(f"x/*_{n}_{s}x{s}x*.png")
    icotool = Image.open(extracted).convert("RGBA")
    for name, im in (("ImageMagick", magick), ("icotool", icotool)):
        assert im.size == (s, s), (name, im.size)
        assert im.tobytes() == pillow.tobytes(), f"{name} and Pillow read different pixels at {s}"
PY
}
for input in logo.png photo.jpg tiny.bmp; do
    check_with_peers "$input.out.ico" 256 128 64 32 16
done
# A picture's own size comes back beside the standard ones; an icon gives its own sizes alone,
# unless the standard ones are asked for.
check_with_peers anim.gif.out.ico 256 128 64 40 32 16
check_with_peers peer.ico.out.ico 256 48 32 16
check_with_peers standard.ico 256 128 64 48 32 16
check_with_peers sizes.ico 32 16
check_with_peers odd.ico 48 24 20

# The pixels themselves: the 256 frame of a 256 x 256 PNG is that PNG, and every smaller frame
# is it reduced with Lanczos as Pillow does it (the same filter, bit for bit).
"$py" - <<'PY' || fail "the frames of logo.png are not the picture and its Lanczos reductions"
from PIL import Image
src = Image.open("logo.png").convert("RGBA")
for path, sizes in (("logo.png.out.ico", (256, 128, 64, 32, 16)), ("sizes.ico", (32, 16))):
    ico = Image.open(path)
    for s in sizes:
        want = src if s == 256 else src.resize((s, s), Image.LANCZOS)
        assert ico.ico.getimage((s, s)).convert("RGBA").tobytes() == want.tobytes(), (path, s)
PY

# ---- --list against icotool's own listing ---------------------------------------------------
for file in logo.png.out.ico peer.ico; do
    ico --list "$file" >list.txt || fail "--list $file failed"
    icotool -l "$file" | sed -E 's/.*--index=([0-9]+) --width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1 \2x\3 \4/' >want.txt
    cut -f1-3 list.txt | tr '\t' ' ' | diff - want.txt >/dev/null || fail "--list $file disagrees with icotool: $(cat list.txt)"
    "$py" - "$file" list.txt <<'PY' || fail "--list $file: wrong kinds or sizes"
import struct, sys
data = open(sys.argv[1], "rb").read()
lines = open(sys.argv[2]).read().splitlines()
count = struct.unpack_from("<H", data, 4)[0]
assert len(lines) == count, (len(lines), count)
for i, line in enumerate(lines):
    size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
    kind = "PNG" if data[offset:offset + 8] == b"\x89PNG\r\n\x1a\n" else "BMP"
    fields = line.split("\t")
    assert fields[3:] == [kind, str(size)], (line, kind, size)
PY
done

# A listing that cannot be written is a failure, not a success.
status=0
ico --list logo.png.out.ico >/dev/full 2>err.txt || status=$?
[ "$status" = 1 ] || fail "--list into a full disk: status $status"
grep -q 'error writing standard output' err.txt || fail "--list into a full disk: $(cat err.txt)"

# ---- Installed beside the editor --------------------------------------------------------------
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
[ -x "$work/prefix/bin/glimmerdraw-ico" ] || fail "cmake --install put no bin/glimmerdraw-ico"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/prefix/bin/glimmerdraw-ico" logo.png -o installed.ico
cmp -s installed.ico logo.png.out.ico || fail "the installed converter writes another file"

echo "cli_peers: all checks passed"
