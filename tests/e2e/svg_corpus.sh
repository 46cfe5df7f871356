#!/usr/bin/env bash
# The shared SVG corpus through glimmerdraw-ico: every file opens or is refused as its manifest
# says, within its time, without a crash, and the 16 x 16 frames of the square logos are
# librsvg's own rendering at 16 x 16 (the corpus's own check.py, which also runs rsvg-convert).
# Skipped when the corpus is not beside the project, and in sanitizer builds: the limits are
# times, and the renderer process, where the time goes, is never sanitized.
set -euo pipefail
build="$1"
src="$2"
corpus="$src/../shared/svg-corpus"
[ -f "$corpus/MANIFEST.tsv" ] || corpus=/work/shared/svg-corpus
if [ ! -f "$corpus/MANIFEST.tsv" ]; then
    echo "SKIP: the shared SVG corpus is not present"
    exit 0
fi
if grep -q '^GLIMMER_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "SKIP: sanitizer build"
    exit 0
fi
exec /usr/bin/python3 "$corpus/check.py" "$build/glimmerdraw-ico" "$corpus"
