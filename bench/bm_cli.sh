#!/usr/bin/env bash
# Whole-process speed of glimmerdraw-ico against its peers on the same jobs, each timed as a
# whole process, the programs taken in turn within one run:
# - small: a 256 x 256 PNG with transparency into a five-size ICO, against ImageMagick
#   (goal: at most 0.9 of its time);
# - large: the 6000 x 4000 JPEG and the 4096 x 4096 RGBA PNG of the open benchmarks into a
#   five-size ICO, against Pillow
#   (Image.open(f).convert("RGBA").save(out, sizes=...)) and ImageMagick (goal: at most 0.1 of
#   either's time);
# - the big PNG against its floor: zlib's own inflate of the same IDAT data
#   (glimmerdraw_zlib_floor) plus the start-up of a process that does nothing
#   (glimmerdraw-ico --version) (goal: at most 1.3 times that sum).
# Prints the median of each and the ratios; the exit status is 1 when a goal is missed.
# Usage: bench/bm_cli.sh [BUILD_DIR] [RUNS] [LARGE_RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-21}"
large_runs="${3:-5}"
bin="$build/glimmerdraw-ico"
python=/usr/bin/python3
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 1; }
[ -x "$build/glimmerdraw_zlib_floor" ] || { echo "no $build/glimmerdraw_zlib_floor: build with -DGLIMMER_BENCH=ON" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }
"$python" -c 'import PIL' 2>/dev/null || { echo "$python has no Pillow (python3-pil)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A logo-like picture: smooth gradients, a soft transparent edge, some detail.
convert -size 256x256 radial-gradient:'#ffcc00-#0044aa' \
    \( -size 256x256 radial-gradient:white-black -level 30%,70% \) -alpha off -compose copy_opacity -composite \
    -fill '#ffffff' -draw 'circle 128,128 128,40' -fill '#aa2200' -draw 'rectangle 90,90 166,166' \
    "PNG32:$work/small.png"
# The big pictures of the open benchmarks (BM_OpenLargeJpeg, BM_OpenLargePng), the same bytes:
# a photograph-like 6000 x 4000 JPEG and a 4096 x 4096 RGBA PNG with a soft transparent edge.
"$build/glimmerdraw_bench" --write-inputs "$work" >/dev/null 2>&1 ||
    { echo "$build/glimmerdraw_bench could not write the big pictures (build with -DGLIMMER_BENCH=ON)" >&2; exit 1; }

ours() { env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$1" -o "$work/ours.ico"; }
start_only() { env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --version >/dev/null; }
magick() { convert "$1" -define icon:auto-resize=256,128,64,32,16 "$work/magick.ico"; }
pillow() {
    "$python" -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).convert("RGBA").save(sys.argv[2], sizes=[(s, s) for s in (256, 128, 64, 32, 16)])' \
        "$1" "$work/pillow.ico"
}

# Milliseconds with three decimals that one run of "$@" takes.
time_ms() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e6 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare INPUT RUNS PEER... : times ours and each peer in turn, RUNS times; medians into
# $work/<peer>.ms.
compare() {
    local input="$1" n="$2" p
    shift 2
    ours "$input"
    for p in "$@"; do "$p" "$input"; done  # warm the page cache and check that all work
    : >"$work/ours.txt"
    for p in "$@"; do : >"$work/$p.txt"; done
    for _ in $(seq "$n"); do
        time_ms ours "$input" >>"$work/ours.txt"
        for p in "$@"; do time_ms "$p" "$input" >>"$work/$p.txt"; done
    done
    for p in ours "$@"; do median <"$work/$p.txt" >"$work/$p.ms"; done
}

missed=0
# goal NAME PEER LIMIT: prints our ratio to PEER and whether it is within LIMIT.
goal() {
    local ratio
    ratio=$(awk -v a="$(cat "$work/ours.ms")" -v b="$(cat "$work/$2.ms")" 'BEGIN { printf "%.3f", a / b }')
    if awk -v r="$ratio" -v l="$3" 'BEGIN { exit !(r <= l) }'; then
        printf '  %-28s ratio %s  (goal <= %s) met\n' "$1" "$ratio" "$3"
    else
        printf '  %-28s ratio %s  (goal <= %s) MISSED\n' "$1" "$ratio" "$3"
        missed=1
    fi
}

echo "Whole processes, ICO of 256,128,64,32,16; $(convert -version | head -n1 | cut -d' ' -f2-3);" \
    "Pillow $("$python" -c 'import PIL; print(PIL.__version__)'); load: $(cut -d' ' -f1-3 /proc/loadavg)"

compare "$work/small.png" "$runs" magick
echo "256x256 PNG, median of $runs runs:"
printf '  glimmerdraw-ico  %9.2f ms\n  ImageMagick      %9.2f ms\n' "$(cat "$work/ours.ms")" "$(cat "$work/magick.ms")"
goal "glimmerdraw-ico / ImageMagick" magick 0.9

for input in large.jpg large.png; do
    compare "$work/$input" "$large_runs" pillow magick
    echo "$input ($(identify -format '%wx%h' "$work/$input"), $(stat -c %s "$work/$input") bytes), median of $large_runs runs:"
    printf '  glimmerdraw-ico  %9.2f ms\n  Pillow           %9.2f ms\n  ImageMagick      %9.2f ms\n' \
        "$(cat "$work/ours.ms")" "$(cat "$work/pillow.ms")" "$(cat "$work/magick.ms")"
    goal "glimmerdraw-ico / Pillow" pillow 0.1
    goal "glimmerdraw-ico / ImageMagick" magick 0.1
done
# The big PNG against the floor that no PNG reader on zlib goes below, taken in turn in one run.
: >"$work/ours.txt"; : >"$work/inflate.txt"; : >"$work/start.txt"
for _ in $(seq "$large_runs"); do
    time_ms ours "$work/large.png" >>"$work/ours.txt"
    "$build/glimmerdraw_zlib_floor" "$work/large.png" | cut -d' ' -f1 >>"$work/inflate.txt"
    time_ms start_only >>"$work/start.txt"
done
for p in ours inflate start; do median <"$work/$p.txt" >"$work/$p.ms"; done
awk -v i="$(cat "$work/inflate.ms")" -v s="$(cat "$work/start.ms")" 'BEGIN { printf "%.3f\n", i + s }' >"$work/floor.ms"
echo "large.png against its floor, median of $large_runs runs:"
printf '  glimmerdraw-ico  %9.2f ms\n  zlib inflate     %9.2f ms\n  --version start  %9.2f ms\n  floor (sum)      %9.2f ms\n' \
    "$(cat "$work/ours.ms")" "$(cat "$work/inflate.ms")" "$(cat "$work/start.ms")" "$(cat "$work/floor.ms")"
goal "glimmerdraw-ico / zlib floor" floor 1.3
exit "$missed"
