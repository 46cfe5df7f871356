#!/usr/bin/env bash
# The hostile icon files of bench/hostile_icons.py, each given to every program of ours that
# reads it, as a whole process under /usr/bin/time: the converter (INPUT -o out.ico), --check,
# --check --fix, the editor's Open and its Paste (glimmerdraw_editor_probe, offscreen). Prints the
# wall time, the peak memory (resident) and what came of it; the probe adds the longest time
# its window took no events. With a second build folder (an older build) both are measured in
# turn.
# Goal: every run ends within 2 s and 512 MB. A run is stopped after 120 s (status 124) and
# may take no more than 4 GB of address space (beyond that it fails to allocate).
# Usage: bench/bm_hostile_icons.sh [BUILD_DIR] [OTHER_BUILD_DIR] [CASE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
builds=("$(cd "${1:-$root/build}" && pwd)")
[ -z "${2:-}" ] || builds+=("$(cd "$2" && pwd)")
shift $(($# < 2 ? $# : 2))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/hostile_icons.py" "$work" "$@" >/dev/null

# case: the runs it gets (convert, check, fix, open, paste:MIME)
declare -A runs=(
    [ico-shared-4096.ico]="convert open"
    [ico-shared-65535.ico]="convert open paste:image/x-icon"
    [icns-is32-390000.icns]="convert check open"
    [icns-ic04-390000.icns]="convert check open"
    [icns-png-7000x2.icns]="convert open"
    [icns-empty-2000000.icns]="check open"
    [ico-png-2000x1000.ico]="fix"
    [sparse-1000MB.bin]="convert check open"
    [png-10000.png]="paste:image/png"
    [cur-hotspot-outside.cur]="convert check"
    [ico-palette-count.ico]="check open"
    [ico-height-0.ico]="convert check"
    [ico-palette-257.ico]="convert check"
    [ico-zero-alpha.ico]="check"
)
ok=1
printf '%-24s %-7s %-16s %9s %6s  %s\n' case run build seconds MB result
for file in "$work"/*; do
    name="$(basename "$file")"
    [ -n "${runs[$name]:-}" ] || continue
    for run in ${runs[$name]}; do
        for build in "${builds[@]}"; do
            case "$run" in
                convert) command=("$build/glimmerdraw-ico" "$file" -o "$work/out.ico") ;;
                check) command=("$build/glimmerdraw-ico" --check "$file") ;;
                fix) command=("$build/glimmerdraw-ico" --check --fix "$file" -o "$work/out.ico") ;;
                open) command=("$build/glimmerdraw_editor_probe" open "$file") ;;
                paste:*) command=("$build/glimmerdraw_editor_probe" paste "$file" "${run#paste:}") ;;
            esac
            status=0
            /usr/bin/time -f '%e %M' -o "$work/time" timeout 120 prlimit --as=$((4 << 30)) "${command[@]}" >"$work/out" 2>"$work/err" || status=$?
            read -r seconds kb < <(tail -n 1 "$work/time")
            lines=$(cat "$work/out" "$work/err" | wc -l)
            said="$(cat "$work/out" "$work/err" | awk '!/^Command exited/ && !n++' | sed "s|$work/||g" | cut -c 1-90)"
            result="status $status, $lines lines: $said"
            [ "$status" -ne 124 ] || result="stopped after 120 s"
            printf '%-24s %-7s %-16s %9s %6s  %s\n' "$name" "${run%%:*}" \
                "$(basename "$(dirname "$build")")/$(basename "$build")" "$seconds" "$((kb / 1024))" "$result"
            if [ "$build" = "${builds[0]}" ] &&
                { [ "$(echo "$seconds > 2" | bc)" = 1 ] || [ "$kb" -gt $((512 * 1024)) ] || [ "$status" -gt 1 ]; }; then
                ok=0
            fi
        done
    done
done
[ "$ok" = 1 ] || { echo "some run took more than 2 s or 512 MB, or did not end by itself" >&2; exit 1; }
