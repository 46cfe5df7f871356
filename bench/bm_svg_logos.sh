#!/usr/bin/env bash
# glimmerdraw-ico on the 150 logos of the shared SVG corpus, one after another, against
# rsvg-convert run once per size for the same five sizes (-w N -h N -a, PNG out), as whole
# processes. Prints both totals in seconds. Usage: bench/bm_svg_logos.sh [BUILD_DIR] [CORPUS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
corpus="${2:-$root/../shared/svg-corpus}"
[ -f "$corpus/MANIFEST.tsv" ] || { echo "no SVG corpus at $corpus" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
logos=("$corpus"/logos_*.svg)

now() { date +%s.%N; }
start=$(now)
for f in "${logos[@]}"; do "$build/glimmerdraw-ico" "$f" -o "$out/icon.ico" || true; done
ours=$(awk "BEGIN { print $(now) - $start }")
start=$(now)
for f in "${logos[@]}"; do
    for s in 256 128 64 32 16; do rsvg-convert -w $s -h $s -a -o "$out/$s.png" "$f" || true; done
done
peer=$(awk "BEGIN { print $(now) - $start }")
printf 'logos: %d\nglimmerdraw-ico (five frames each): %.2f s\nrsvg-convert (once per size):      %.2f s\n' \
    "${#logos[@]}" "$ours" "$peer"
