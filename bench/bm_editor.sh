#!/usr/bin/env bash
# The editor's goals, through its own path (press to repaint, on the offscreen platform, in a
# 1280 x 900 window), at masters of 256 and 1024: runs the benchmarks of bench/bm_editor.cpp
# that have a goal, prints each median beside its goal and ends with status 1 when one misses
# it (2 when the benchmarks cannot run).
#   Fill of the whole frame     BM_EditorFill/256 <= 1 ms, BM_EditorFill/1024 <= 5 ms
#   Undo                        BM_EditorUndo/256 and /1024 <= 5 ms
#   Regeneration after a stroke BM_RegenerateAfterStroke/256 and /1024 <= 15 ms
#   Pencil event at scale 8     BM_PencilEvent/256 <= 50 us, BM_PencilEvent/1024 <= 100 us
# each for a document of one layer (/1) and of three (/3).
#   Pencil jump of 64 pixels    BM_PencilJump <= 300 us
#   Shape preview               BM_ShapePreview/0 (line), /1 (rectangle), /2 (ellipse) <= 100 us
#   History after 50 strokes    BM_HistoryMemory/1024 <= 4 MiB
#   An animated cursor of 30 frames of 48 and 32 pixels (bench/bm_animation.cpp):
#     pencil event at scale 8   BM_AnimationPencilEvent <= 50 us
#     another frame's cell      BM_AnimationSelectFrame <= 5 ms
#     undo on another frame     BM_AnimationUndo <= 5 ms
#     history after 50 strokes  BM_AnimationHistoryMemory <= 4 MiB
# Usage: bench/bm_editor.sh [BUILD_DIR] [REPETITIONS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
repetitions="${2:-5}"
bench="$build/glimmerdraw_bench"
[ -x "$bench" ] || { echo "no $bench: build with -DGLIMMER_BENCH=ON" >&2; exit 2; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

filter='BM_(EditorFill|EditorUndo|RegenerateAfterStroke|PencilEvent|PencilJump|ShapePreview|HistoryMemory|AnimationPencilEvent|AnimationSelectFrame|AnimationUndo|AnimationHistoryMemory)(/|$)'
QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1 ||
    { echo "the benchmarks did not run" >&2; exit 2; }

python3 - "$out" <<'PY'
import json
import sys

# name -> (goal, unit of the goal); times are wall-clock medians.
goals = {
    "BM_PencilJump": (300, "us"),
    "BM_ShapePreview/0": (100, "us"),
    "BM_ShapePreview/1": (100, "us"),
    "BM_ShapePreview/2": (100, "us"),
    "BM_AnimationPencilEvent": (50, "us"),
    "BM_AnimationSelectFrame": (5, "ms"),
    "BM_AnimationUndo": (5, "ms"),
}
for layers in (1, 3):
    for name, goal in {
        "BM_EditorFill/256": (1, "ms"),
        "BM_EditorFill/1024": (5, "ms"),
        "BM_EditorUndo/256": (5, "ms"),
        "BM_EditorUndo/1024": (5, "ms"),
        "BM_RegenerateAfterStroke/256": (15, "ms"),
        "BM_RegenerateAfterStroke/1024": (15, "ms"),
        "BM_PencilEvent/256": (50, "us"),
        "BM_PencilEvent/1024": (100, "us"),
    }.items():
        goals[f"{name}/{layers}"] = goal
memory_goals = {"BM_HistoryMemory/1024": 4.0, "BM_AnimationHistoryMemory": 4.0}  # MiB
to_seconds = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

runs = json.load(open(sys.argv[1]))["benchmarks"]
medians, memory = {}, {}
for run in runs:
    base = run["run_name"].split("/repeats:")[0].split("/iterations:")[0]
    if run.get("aggregate_name", "median") != "median":
        continue
    medians[base] = run["real_time"] * to_seconds[run["time_unit"]]
    if "history_MiB" in run:
        memory[base] = run["history_MiB"]

missed = 0
for name, (goal, unit) in goals.items():
    if name not in medians:
        print(f"{name:32} did not run")
        missed += 1
        continue
    value = medians[name] / to_seconds[unit]
    ok = value <= goal
    missed += not ok
    print(f"{name:32} {value:9.3f} {unit}   goal <= {goal} {unit}   {'ok' if ok else 'MISSED'}")
for name, goal in memory_goals.items():
    if name not in memory:
        print(f"{name:32} did not run")
        missed += 1
        continue
    ok = memory[name] <= goal
    missed += not ok
    print(f"{name:32} {memory[name]:9.3f} MiB  goal <= {goal} MiB  {'ok' if ok else 'MISSED'}")
sys.exit(1 if missed else 0)
PY
