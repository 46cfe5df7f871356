#!/usr/bin/env bash
# glimmerdraw-ico --target all, as a whole process, against the peers' pipeline that makes the
# same files, in one run; prints both times and the ratio (best of three runs each).
#   1. From a square SVG logo of the shared corpus: rsvg-convert once per size, png2icns for the
#      .icns, ImageMagick's convert for the two .ico files and the two icons on a background.
#      Goal: ratio <= 0.2.
#   2. From a 1024 x 1024 PNG: ImageMagick's convert once per side and for the two .ico files
#      (fewer files than ours: no .icns, no icons on a background). Goal: ratio <= 0.3.
# Usage: bench/bm_targets.sh [BUILD_DIR] [CORPUS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
corpus="${2:-}"
if [ -z "$corpus" ]; then
    for candidate in "$root/../shared/svg-corpus" /work/shared/svg-corpus; do
        [ -f "$candidate/MANIFEST.tsv" ] && corpus="$candidate" && break
    done
fi
logo="$corpus/logos_emacs.svg"  # square (256 x 256 in the corpus's manifest), with gradients
[ -f "$logo" ] || { echo "no SVG corpus at $corpus" >&2; exit 1; }
for tool in rsvg-convert png2icns convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (librsvg2-bin, icnsutils, imagemagick)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Every distinct side that --target all writes from an SVG, and where the Linux theme wants it.
sides=(16 20 22 24 32 40 48 64 96 128 180 192 256 512 1024)
hicolor=(16 22 24 32 48 64 128 256 512)

# The files of --target all, made by the peers from PNGs of every side in $1/NNN.png.
peer_files() {
    local from="$1" out="$2"
    mkdir -p "$out"
    convert "$from"/{16,20,24,32,40,48,64,96,128,256}.png "$out/logo.ico"
    png2icns "$out/logo.icns" "$from"/{16,32,128,256,512,1024}.png >/dev/null
    convert "$from"/{16,32,48}.png "$out/favicon.ico"
    convert "$from/180.png" -background white -flatten "$out/apple-touch-icon.png"
    cp "$from/192.png" "$out/icon-192.png"
    cp "$from/512.png" "$out/icon-512.png"
    convert "$from/512.png" -resize 405x405 -background white -gravity center -extent 512x512 -flatten \
        "$out/icon-maskable-512.png"
    for s in "${hicolor[@]}"; do
        mkdir -p "$out/hicolor/${s}x${s}/apps"
        cp "$from/$s.png" "$out/hicolor/${s}x${s}/apps/logo.png"
    done
    for s in 256 128 64 32 16; do cp "$from/$s.png" "$out/logo-$s.png"; done
}

peer_from_svg() {
    local out="$work/peer-svg" png="$work/peer-svg-png"
    rm -rf "$out" "$png" && mkdir -p "$png"
    for s in "${sides[@]}"; do rsvg-convert -w "$s" -h "$s" -a -o "$png/$s.png" "$logo"; done
    peer_files "$png" "$out"
}

peer_from_png() {
    local out="$work/peer-png"
    rm -rf "$out" && mkdir -p "$out"
    for s in "${sides[@]}"; do convert "$work/big.png" -resize "${s}x${s}" "$out/$s.png"; done
    convert "$out"/{16,20,24,32,40,48,64,96,128,256}.png "$out/logo.ico"
    convert "$out"/{16,32,48}.png "$out/favicon.ico"
}

ours() {
    rm -rf "$work/ours"
    "$build/glimmerdraw-ico" "$1" --target all -o "$work/ours" 2>/dev/null
}

# The best of three runs of "$@", in seconds.
best_of_three() {
    local best=""
    for _ in 1 2 3; do
        local start end took
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        took=$(awk "BEGIN { print $end - $start }")
        best=$(awk "BEGIN { b = \"$best\"; print (b == \"\" || $took < b) ? $took : b }")
    done
    echo "$best"
}

report() {
    local what="$1" ours_s="$2" peer_s="$3" goal="$4"
    awk -v w="$what" -v o="$ours_s" -v p="$peer_s" -v g="$goal" 'BEGIN {
        printf "%s\n  glimmerdraw-ico --target all: %.3f s\n  peers:                        %.3f s\n  ratio: %.3f (goal <= %s)\n", w, o, p, o / p, g }'
}

rsvg-convert -w 1024 -h 1024 -a -o "$work/big.png" "$logo"
svg_ours=$(best_of_three ours "$logo")
svg_peer=$(best_of_three peer_from_svg)
report "From $(basename "$logo") (rsvg-convert per size, png2icns, convert for the icons):" "$svg_ours" "$svg_peer" 0.2
png_ours=$(best_of_three ours "$work/big.png")
png_peer=$(best_of_three peer_from_png)
report "From a 1024 x 1024 PNG (convert per size and for the .ico files):" "$png_ours" "$png_peer" 0.3
