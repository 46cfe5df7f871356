#!/usr/bin/env bash
# Progressive JPEG files whose scans are repeated far beyond any real picture, each converted
# by glimmerdraw-ico as a whole process under /usr/bin/time: the wall time, the processor time
# (user and system), the peak memory and how it ended. With a second build folder (an older build) both are measured in turn.
# Goal: every case refused or opened within 2 s and 512 MB. A run is stopped after 120 s
# (status 124).
# Usage: bench/bm_hostile_jpeg.sh [BUILD_DIR] [OTHER_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
builds=("$(cd "${1:-$root/build}" && pwd)")
[ -z "${2:-}" ] || builds+=("$(cd "$2" && pwd)")
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name side repeats scan (from 0; -1 the last)
cases=(
    "plain-10000 10000 0 -1"
    "last-scan-x200 10000 200 -1"
    "last-scan-x2000 10000 2000 -1"
    "dc-scan-x50 10000 50 0"
)
printf '%-16s %-22s %9s %8s %8s %6s  %s\n' case build bytes seconds cpu-s MB result
for c in "${cases[@]}"; do
    read -r name side repeats scan <<<"$c"
    "$python" "$root/bench/hostile_jpeg.py" "$work/$name.jpg" "$side" "$repeats" "$scan" >/dev/null
    for build in "${builds[@]}"; do
        status=0
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" timeout 120 "$build/glimmerdraw-ico" "$work/$name.jpg" \
            -o "$work/out.ico" >/dev/null 2>"$work/err" || status=$?
        read -r seconds user system kb < <(tail -n 1 "$work/time")  # after a line on a failure
        result="opened"
        [ "$status" -eq 0 ] || result="status $status: $(sed 's/.*\.jpg: //' "$work/err" | head -c 60)"
        printf '%-16s %-22s %9s %8s %8s %6s  %s\n' "$name" "$(basename "$(dirname "$build")")/$(basename "$build")" \
            "$(stat -c %s "$work/$name.jpg")" "$seconds" "$(echo "$user + $system" | bc)" "$((kb / 1024))" "$result"
    done
done
