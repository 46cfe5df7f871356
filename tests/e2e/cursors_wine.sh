#!/usr/bin/env bash
# Windows reads the animated cursors we write: Wine (64-bit) loads every .ani that the converter
# and the cursor theme write with LoadImageW(..., IMAGE_CURSOR, ..., LR_LOADFROMFILE), and a
# program of ours (built here with MinGW-w64) reads each step's rate, hotspot and size with
# GetCursorFrameInfo. The theme's install.inf is installed by Wine's setupapi, which must copy
# the Windows set and register the scheme as Windows' own schemes are registered.
# Usage: cursors_wine.sh BUILD_DIR SOURCE_DIR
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

x86_64-w64-mingw32-gcc -municode -O1 -o probe.exe "$src/tests/support/wine_cursor_probe.c" -luser32 -lgdi32
"$py" "$src/tests/support/cursor_fixtures.py" in

# ---- The .ani files we write --------------------------------------------------------------------
mkdir out
"$bin" in/spin.ani -o out/same.ani                          # unchanged
cmp -s in/spin.ani out/same.ani || fail "an unchanged ANI was not written back byte for byte"
"$bin" in/spin.ani -o out/spin.xcursor
"$bin" out/spin.xcursor -o out/from-xcursor.ani             # one frame per step, no sequence
"$bin" in/png.cur -o out/png.ani                            # a CUR of a PNG entry, one frame
mkdir theme-source
cp in/arrow.cur theme-source/default.cur
cp in/spin.ani theme-source/watch.ani
cp out/spin.xcursor theme-source/xterm
"$bin" theme-source --target cursor-theme -o themes --name GlimmerTest 2>/dev/null
set_dir=themes/GlimmerTest/windows

wine_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }

# Each file at each of its sizes: "FILE KIND SIZE" lines, KIND naming the fixture it shows and
# how (as stored with its sequence, or one frame per step).
cat >cases.txt <<EOF
out/same.ani spin 32
out/same.ani spin 16
out/from-xcursor.ani spin-expanded 32
out/from-xcursor.ani spin-expanded 16
out/png.ani png 48
out/png.ani png 32
$set_dir/wait.ani spin 32
$set_dir/text.ani spin-expanded 32
$set_dir/default.cur arrow 32
EOF
args=()
while read -r file kind size; do args+=("$(wine_path "$file")" "$size"); done <cases.txt
start=$(date +%s%N)
wine probe.exe "${args[@]}" >probe.txt 2>probe.err || fail "the probe failed: $(cat probe.err)"
echo "wine read $(wc -l <cases.txt) cursors in $((($(date +%s%N) - start) / 1000000)) ms"

# ---- The install file -----------------------------------------------------------------------------
wine reg delete 'HKCU\Control Panel\Cursors\Schemes' /v GlimmerTest /f >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX/drive_c/windows/Cursors/GlimmerTest"
wine rundll32 setupapi.dll,InstallHinfSection DefaultInstall 128 "$(wine_path "$set_dir/install.inf")"
wine reg query 'HKCU\Control Panel\Cursors\Schemes' /v GlimmerTest >scheme.txt 2>&1 || fail "no scheme: $(cat scheme.txt)"
installed="$WINEPREFIX/drive_c/windows/Cursors/GlimmerTest"
for f in default.cur wait.ani text.ani; do
    cmp -s "$installed/$f" "$set_dir/$f" || fail "install.inf did not copy $f"
done
wine probe.exe 'C:\windows\Cursors\GlimmerTest\wait.ani' 32 >installed.txt || fail "the installed cursor did not load"

"$py" - "$work" <<'PY'
import json, re, sys
from pathlib import Path
work = Path(sys.argv[1])
expected = json.loads((work / "in/expected.json").read_text())
failures = []

def parse(text):
    blocks, current = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("file "):
            current = {"file": line, "steps": None, "lines": []}
            blocks.append(current)
        elif line.startswith("steps "):
            current["steps"] = int(line.split()[1])
        elif line.startswith("load failed"):
            current["failed"] = line
        elif line.startswith("step "):
            m = re.match(r"step (\d+) rate (\d+) hotspot (\d+),(\d+) size (\d+)x(\d+)", line)
            current["lines"].append(tuple(int(g) for g in m.groups()) if m else line)
    return blocks

def want(kind, size):
    spin = kind.startswith("spin")
    fixture = expected["spin" if spin else kind]
    frames, sequence, rates = fixture["frames"], fixture["sequence"], fixture["rates"]
    if kind == "spin-expanded":  # an X11 cursor has a frame for every step
        frames, sequence = [frames[i] for i in sequence], list(range(len(sequence)))
    steps = []
    for i, frame in enumerate(sequence):
        # Wine keeps one rate per frame: the rate of the first step that shows it.
        rate = rates[sequence.index(frame)]
        hot = frames[frame][str(size)]
        steps.append((i, rate, hot[0], hot[1], size, size))
    return steps

cases = [line.split() for line in (work / "cases.txt").read_text().splitlines()]
blocks = parse((work / "probe.txt").read_text())
if len(blocks) != len(cases):
    failures.append("the probe read %d files of %d" % (len(blocks), len(cases)))
for (file, kind, size), block in zip(cases, blocks):
    if "failed" in block:
        failures.append("%s at %s: %s" % (file, size, block["failed"]))
        continue
    steps = want(kind, int(size))
    if block["steps"] != len(steps) or block["lines"] != steps:
        failures.append("%s at %s: got %s steps %s, want %d steps %s" %
                        (file, size, block["steps"], block["lines"], len(steps), steps))

scheme = (work / "scheme.txt").read_text()
m = re.search(r"GlimmerTest\s+REG_EXPAND_SZ\s+(.*)", scheme)
if not m:
    failures.append("the scheme is no REG_EXPAND_SZ value: " + scheme)
else:
    slots = m.group(1).strip().split(",")
    folder = r"%SystemRoot%\Cursors\GlimmerTest" + "\\"
    want_slots = [folder + "default.cur", "", "", folder + "wait.ani", "", folder + "text.ani"] + [""] * 11
    if slots != want_slots:
        failures.append("scheme slots %s, want %s" % (slots, want_slots))
installed = parse((work / "installed.txt").read_text())
if not installed or installed[0]["lines"] != want("spin", 32):
    failures.append("the installed wait.ani: %s" % installed)
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("ok: %d cursor files read by Wine, the scheme registered" % len(blocks))
PY
