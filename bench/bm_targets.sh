#!/usr/bin/env bash
# glimmerdraw-ico --target all, as a whole process, against the peers' pipeline that makes the
# same files, in one run; prints both times and the ratio (best of three runs each) and exits 1
# when a ratio misses its goal. The peers' side is made from the files we write
# (peer_pipeline.py), so that every target is on both sides: every side rendered once, then
# ImageMagick's convert for each picture that is not that rendering as it is (plated, on a
# background, smaller within a safe zone, a silhouette, grey, not square) and for each .ico,
# png2icns for the .icns, and a copy of each text file.
#   1. From a square SVG logo of the shared corpus: rsvg-convert once per side. Goal: ratio <= 0.2.
#   2. From a 1024 x 1024 PNG: ImageMagick's convert once per side. Goal: ratio <= 0.3.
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

# The peers' script for the files of our export from each kind of source.
rsvg-convert -w 1024 -h 1024 -a -o "$work/big.png" "$logo"
for kind in svg png; do
    input="$logo"
    [ "$kind" = png ] && input="$work/big.png"
    "$build/glimmerdraw-ico" "$input" --target all -o "$work/reference-$kind" 2>/dev/null
    /usr/bin/python3 "$root/bench/peer_pipeline.py" "$work/reference-$kind" "$kind" >"$work/peer-$kind.sh"
done

# peer KIND INPUT: the peers' pipeline of KIND from INPUT.
peer() {
    rm -rf "$work/peer" "$work/pictures"
    PICTURES="$work/pictures" OUT="$work/peer" OURS="$work/reference-$1" SOURCE_FILE="$2" bash "$work/peer-$1.sh"
}
peer_from_svg() { peer svg "$logo"; }
peer_from_png() { peer png "$work/big.png"; }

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

missed=0
report() {
    local what="$1" ours_s="$2" peer_s="$3" goal="$4" files="$5"
    awk -v w="$what" -v o="$ours_s" -v p="$peer_s" -v g="$goal" -v f="$files" 'BEGIN {
        r = o / p
        printf "%s, %d files\n  glimmerdraw-ico --target all: %.3f s\n  peers:                        %.3f s\n  ratio: %.3f (goal <= %s) %s\n", w, f, o, p, r, g, (r <= g) ? "met" : "MISSED"
        exit !(r <= g) }' || missed=1
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
svg_ours=$(best_of_three ours "$logo")
svg_files=$(find "$work/ours" -type f ! -name '.*' | wc -l)
svg_peer=$(best_of_three peer_from_svg)
report "From $(basename "$logo") (rsvg-convert per side, convert and png2icns per file)" "$svg_ours" "$svg_peer" 0.2 "$svg_files"
png_ours=$(best_of_three ours "$work/big.png")
png_files=$(find "$work/ours" -type f ! -name '.*' | wc -l)
png_peer=$(best_of_three peer_from_png)
report "From a 1024 x 1024 PNG (convert per side, convert and png2icns per file)" "$png_ours" "$png_peer" 0.3 "$png_files"
exit "$missed"
