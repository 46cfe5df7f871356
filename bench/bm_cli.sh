#!/usr/bin/env bash
# Whole-process speed of glimmerdraw-ico against ImageMagick on the same job: a 256 x 256 PNG
# with transparency into a five-size ICO. Prints the median of several runs of each, taken
# alternately in the same run. Usage: bench/bm_cli.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-21}"
bin="$build/glimmerdraw-ico"
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A logo-like picture: smooth gradients, a soft transparent edge, some detail.
convert -size 256x256 radial-gradient:'#ffcc00-#0044aa' \
    \( -size 256x256 radial-gradient:white-black -level 30%,70% \) -alpha off -compose copy_opacity -composite \
    -fill '#ffffff' -draw 'circle 128,128 128,40' -fill '#aa2200' -draw 'rectangle 90,90 166,166' \
    "PNG32:$work/in.png"

ours() { env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$work/in.png" -o "$work/ours.ico"; }
magick() { convert "$work/in.png" -define icon:auto-resize=256,128,64,32,16 "$work/magick.ico"; }

# Milliseconds with three decimals that one run of "$@" takes.
time_ms() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e6 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours && magick  # warm the page cache and check that both work
: >"$work/ours.txt"
: >"$work/magick.txt"
for _ in $(seq "$runs"); do
    time_ms ours >>"$work/ours.txt"
    time_ms magick >>"$work/magick.txt"
done
ours_ms=$(median <"$work/ours.txt")
magick_ms=$(median <"$work/magick.txt")

echo "256x256 PNG -> ICO 256,128,64,32,16, whole process, median of $runs runs:"
printf '  glimmerdraw-ico        %8.2f ms  (%s bytes)\n' "$ours_ms" "$(stat -c %s "$work/ours.ico")"
printf '  convert (ImageMagick)  %8.2f ms  (%s bytes)  %s\n' "$magick_ms" "$(stat -c %s "$work/magick.ico")" \
    "$(convert -version | head -n1 | cut -d' ' -f2-3)"
if awk -v a="$ours_ms" -v b="$magick_ms" 'BEGIN { exit !(a < b) }'; then
    echo "  glimmerdraw-ico is faster"
else
    echo "  glimmerdraw-ico is NOT faster"
    exit 1
fi
