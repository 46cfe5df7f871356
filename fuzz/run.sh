#!/bin/sh
# Runs one fuzz target with the limits every session uses: a time limit per input, a
# slow-input threshold and a memory limit. Usage: fuzz/run.sh BUILD_DIR TARGET [SECONDS]
# (TARGET: open, ico, icns, png, jpeg, bmp, svg, export_sets, layered, ani, xcursor, folder, winres or colour). New inputs go to
# /tmp/fuzz-new-TARGET.
set -eu
build=$1
target=$2
seconds=${3:-900}
here=$(cd "$(dirname "$0")" && pwd)
if [ "$target" = open ]; then corpus=$here/corpus; else corpus=$here/corpus-$target; fi
# The SVG checks get inputs large enough for a cost that grows faster than the input to show;
# the others keep libFuzzer's choice.
set --
[ "$target" = svg ] && set -- -max_len=262144
# The open target's inputs reach tens of thousands of hit-count features (loops over rows,
# entries, resources, chunks), whose bookkeeping took libFuzzer more than half the target's
# time; guided by the edges alone it runs three times as fast and reaches more of them.
[ "$target" = open ] && set -- -use_counters=0
mkdir -p "/tmp/fuzz-new-$target"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 exec "$build/${target}_fuzzer" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -report_slow_units=2 \
    "$@" "/tmp/fuzz-new-$target" "$corpus"
