#!/usr/bin/env bash
# Builds the benchmark programs (Release) and runs every bench_* program, printing for each
# figure its ratio to the baseline measured in the same run.
#
#   bench/run.sh [bench_program...]      # all programs when none is named
#
# BENCH_BUILD_DIR chooses the build folder (default build-bench/), JOBS the build parallelism,
# QZ_EXCLUDE folders left out of the build, BENCH_ARGS extra arguments for Google Benchmark
# programs (e.g. "--benchmark_repetitions=3": medians are then used). Pairs of figure and
# baseline are declared by the programs (bench/BenchBaseline.h); a program without them is
# shown as it prints itself. Full outputs stay in <build>/bench-results/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}
jobs=${JOBS:-$(nproc)}
results="$build/bench-results"

args=(-DCMAKE_BUILD_TYPE=Release)
if [ -n "${QZ_EXCLUDE:-}" ]; then args+=("-DQZ_EXCLUDE=$QZ_EXCLUDE"); fi
if [ -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" "${args[@]}" >/dev/null
else
  cmake -S "$top" -B "$build" -G Ninja "${args[@]}"
fi
cmake --build "$build" -j "$jobs" --target bench/all

programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    found=$(find "$build/bench" -type f -perm -u+x -name "$name" | head -n 1)
    if [ -z "$found" ]; then echo "$name: not built" >&2; exit 1; fi
    programs+=("$found")
  done
else
  while IFS= read -r exe; do programs+=("$exe"); done \
    < <(find "$build/bench" -type f -perm -u+x -name 'bench_*' | sort)
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmark programs built (is libbenchmark-dev installed?)" >&2
  exit 1
fi

python=$(command -v python3 || command -v /usr/bin/python3)
mkdir -p "$results"
status=0
for exe in "${programs[@]}"; do
  name=$(basename "$exe")
  echo "== $name"
  log="$results/$name.log"
  if grep -q RunSpecifiedBenchmarks "$exe"; then
    json="$results/$name.json"
    rm -f "$json"
    # shellcheck disable=SC2086
    if ! (cd "$results" && "$exe" --benchmark_out="$json" --benchmark_out_format=json \
          ${BENCH_ARGS:-} >"$log" 2>&1); then
      echo "   FAILED (output in $log)"; tail -n 20 "$log"; status=1; continue
    fi
    "$python" - "$json" <<'EOF'
import json, sys

with open(sys.argv[1]) as f:
    report = json.load(f)

# Runs by name; with repetitions the medians stand for them.
runs, order = {}, []
entries = report.get("benchmarks", [])
medians = {e.get("run_name") for e in entries if e.get("aggregate_name") == "median"}
for e in entries:
    key = e.get("run_name", e["name"])
    if key in medians and e.get("aggregate_name") != "median":
        continue
    if e.get("run_type") == "aggregate" and e.get("aggregate_name") != "median":
        continue
    if key not in runs:
        order.append(key)
    runs[key] = e

pairs = []
for key, value in report.get("context", {}).items():
    if key.startswith("qz.baseline."):
        subject, _, baseline = key[len("qz.baseline."):].partition("|")
        for metric in (str(value) or "real_time").split(","):
            pairs.append((subject, baseline, metric.strip()))

def figure(run, metric):
    if metric in ("real_time", "cpu_time"):
        return run.get(metric), run.get("time_unit", "ns")
    return run.get(metric), ""

def pairs_of(name):
    found = []
    for subject, baseline, metric in pairs:
        if name == subject or name.startswith(subject + "/"):
            found.append((baseline + name[len(subject):], metric))
    return found

baselines = {}
for name in order:
    for other, metric in pairs_of(name):
        baselines.setdefault(other, metric)

width = max([len(n) for n in order] + [10])
for name in order:
    run = runs[name]
    if run.get("error_occurred"):
        print("   %-*s  error: %s" % (width, name, run.get("error_message", "")))
        continue
    compared = pairs_of(name)
    if not compared:
        metric = baselines.get(name, "real_time")
        value, unit = figure(run, metric)
        mark = "  (baseline)" if name in baselines else ""
        print("   %-*s  %12.4g %-3s %s%s" % (width, name, value or 0, unit, metric, mark))
        continue
    for other, metric in compared:
        value, unit = figure(run, metric)
        base = runs.get(other)
        base_value = figure(base, metric)[0] if base else None
        better = "higher" if ("/s" in metric or "per_second" in metric) else "lower"
        if value is None or not base_value:
            print("   %-*s  %12s     %s: no baseline figure (%s)" % (width, name, value, metric, other))
            continue
        print("   %-*s  %12.4g %-3s %s  ratio %.3f to %s (%s is better)"
              % (width, name, value, unit, metric, value / base_value, other, better))
EOF
  else
    if ! (cd "$results" && "$exe" >"$log" 2>&1); then
      echo "   FAILED (output in $log)"; tail -n 20 "$log"; status=1; continue
    fi
    if grep -q '^QZBENCH' "$log"; then
      awk -F'\t' '$1 == "QZBENCH" {
        ratio = ($6 + 0 != 0) ? sprintf("ratio %.3f to %s", $3 / $6, $5) : "no baseline figure"
        better = $7 == "higher" ? "higher is better" : $7 == "near" ? "a ratio near 1 is better" : "lower is better"
        printf "   %-40s %12.4g %-4s %s (%s)\n", $2, $3, $4, ratio, better }' "$log"
    else
      echo "   (own output format: figures and ratios as the program prints them)"
      sed 's/^/   /' "$log"
    fi
  fi
done
exit $status
