#!/usr/bin/env bash
# The frame and store targets, held by a short benchmark run (release build
# only: the sanitizers' cost is not the game's). The full figures, with the
# store's synced writes and the start-up, are in docs/performance.md. The
# targets are held on CPU time: on a shared machine the wall clock also counts
# the time other programs had the core.
set -euo pipefail
build=$(dirname "$SURATI")
if grep -q '^SURATI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "skipped: the performance targets are checked in the release build"
    exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/surati_bench" --benchmark_filter='Frame|StoreWriteUnchanged' --benchmark_min_time=0.05 \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$out"
python3 - "$out" <<'PY'
import json, sys
targets = {"FrameIdleMenu": 50e3, "FrameIdleGame": 50e3, "FrameWithTap": 50e3,
           "FrameOfTheReveals": 50e3, "StoreWriteUnchanged": 100}
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    got = [b for b in runs if b["run_name"] == name and b.get("aggregate_name") == "median"]
    if not got or got[0].get("error_occurred"):
        return None
    return got[0]["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[got[0]["time_unit"]]
bare = median("FrameBare")  # the frames' bare baseline, for the ratio printed beside them
failed = 0
for name, limit in targets.items():
    ns = median(name)
    if ns is None:
        print(f"FAIL {name}: no result"); failed += 1; continue
    ok = ns < limit
    failed += not ok
    ratio = f", {ns / bare:.2f} x the bare baseline" if bare and name.startswith("Frame") else ""
    print(f"{'ok  ' if ok else 'FAIL'} {name}: median {ns:.0f} ns (target under {limit:.0f} ns){ratio}")
print(f"{len(targets) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
