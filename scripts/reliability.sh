#!/usr/bin/env bash
# Runs the whole reliability suite and prints its four figures, one line each:
# the test groups in the AddressSanitizer + UndefinedBehaviorSanitizer build
# (every group in its own child process, leaks checked in each), the groups
# that count render-thread allocations in the plain build, every fuzz target
# for VL_FUZZ_SECONDS (default 60) in parallel, and the instruction count per
# sample of the worst-case render under callgrind.
#
# Environment: VL_SEED (one seed for the whole run; printed), VL_FUZZ_SECONDS,
# VL_SOAK_MINUTES (default 0.5), VL_NIGHTLY=1 (nightly iteration counts).
# Exit status: non-zero when any group, fuzz target or build failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
bash scripts/setup.sh || exit 1

seed=${VL_SEED:-0x$(od -An -N8 -tx8 /dev/urandom | tr -d ' \n')}
export VL_SEED=$seed
export VL_SOAK_MINUTES=${VL_SOAK_MINUTES:-0.5}
fuzz_seconds=${VL_FUZZ_SECONDS:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "reliability run seed: $seed (replay: VL_SEED=$seed bash scripts/reliability.sh)"
status=0

build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs" >"$work/build-$(basename "$dir").log" 2>&1 \
    || { echo "build of $dir failed (log: $work/build-$(basename "$dir").log)"; tail -20 "$work/build-$(basename "$dir").log"; exit 1; }
}

run_suite() {  # dir figures-file filter
  local dir=$1 figures=$2 filter=$3
  VIBROLUNE_HOME="$work/home-$(basename "$dir")" VL_ARTIFACTS="$root/$dir/reliability-artifacts" VL_FIGURES_OUT="$figures" \
    "$dir/tests/reliability/test_reliability" --gtest_color=no --gtest_filter="$filter" 2>"$work/stderr-$(basename "$dir").log" \
    | grep -vE '^(\[ +(RUN|OK) +\]|bar: )' >"$work/out-$(basename "$dir").log"
  local rc=${PIPESTATUS[0]}
  grep -E '^(F[0-9]|L[0-9]|N[0-9]|B[0-9])|FAILED|Failure|replay' "$work/out-$(basename "$dir").log" | grep -v '^\[  PASSED' | sed 's/^/  /'
  return "$rc"
}

echo "== sanitizer build: every group (CTest slices in parallel) =="
build build-asan -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1
mkdir -p "$work/figures"
if ! (cd build-asan && VL_FIGURES_DIR="$work/figures" ctest -R '^reliability_' -j "$jobs" --output-on-failure \
      >"$work/ctest-asan.log" 2>&1); then
  status=1
  grep -E 'Failure|FAILED|replay|group ' "$work/ctest-asan.log" | grep -v '^bar:' | head -60 | sed 's/^/  /'
fi
grep -E '^ *[0-9]+/[0-9]+ Test' "$work/ctest-asan.log" | sed 's/^/  /'
grep -hE '^(F[0-9]|L[0-9]|N[0-9]|B[0-9])' "$work/ctest-asan.log" | sed 's/^/  /' 

echo "== plain build: render-thread allocations =="
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build "$work/figures/plain.fig" 'Harness.AllocationCounter*:Faults.AutomationDuringRender:Load.Soak' || status=1

echo "== fuzz targets, ${fuzz_seconds} s each =="
fuzz_execs=0
fuzz_report=""
if [ -f fuzz/CMakeLists.txt ]; then
  build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVL_FUZZ=ON -DVL_SANITIZE=ON -DVL_BENCH=OFF
  pids=()
  for exe in $(find build-fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$exe")
    corpus=$(find fuzz -type d -path "*/corpus/$name" | head -1)
    mkdir -p "$work/corpus-$name"
    ASAN_OPTIONS=detect_leaks=1 "$exe" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$root/build-fuzz/$name-" "$work/corpus-$name" $corpus \
      >"$work/fuzz-$name.log" 2>&1 &
    pids+=("$!:$name")
  done
  for entry in "${pids[@]}"; do
    pid=${entry%%:*}; name=${entry#*:}
    if ! wait "$pid"; then status=1; echo "  $name FAILED (log below)"; tail -30 "$work/fuzz-$name.log"; fi
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz-$name.log" | grep -o '[0-9]*$' | tail -1)
    edges=$(grep -o 'cov: [0-9]*' "$work/fuzz-$name.log" | tail -1 | grep -o '[0-9]*')
    fuzz_execs=$((fuzz_execs + ${execs:-0}))
    fuzz_report="$fuzz_report $name ${execs:-0} runs/${edges:-0} edges;"
    echo "  $name: ${execs:-0} executions, ${edges:-0} edges"
  done
fi

echo "== throughput under callgrind =="
ips="not measured"
if command -v valgrind >/dev/null; then
  VIBROLUNE_HOME="$work/home-cg" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*vl_throughput_render*' \
    --callgrind-out-file="$work/cg.out" build/tests/reliability/reliability_throughput 0.25 >"$work/cg.txt" 2>"$work/cg.err"
  total=$(grep -o 'summary: [0-9]*' "$work/cg.out" | grep -o '[0-9]*')
  samples=$(grep -o 'samples [0-9]*' "$work/cg.txt" | grep -o '[0-9]*')
  if [ -n "$total" ] && [ -n "$samples" ] && [ "$samples" -gt 0 ]; then
    per=$((total / samples))
    base=$(grep -o 'instructions_per_sample=[0-9]*' tests/reliability/throughput/baseline.txt | grep -o '[0-9]*$')
    ips="$per instructions per sample (baseline $base, $(awk "BEGIN{printf \"%+.1f\", 100*($per-$base)/$base}") %)"
  fi
  build/tests/reliability/reliability_throughput 2 2>/dev/null | grep 'real time' | sed 's/^/  /'
fi
echo "  $ips"

# The four figures: the sanitizer run and the plain run added, the fuzz
# executions added to the bad inputs.
fig() { awk -F= -v k="$1" '$1==k{s+=$2} END{printf "%s", s+0}' "$work"/figures/*.fig 2>/dev/null; }
figmax() { awk -F= -v k="$1" '$1==k && $2>m{m=$2} END{printf "%s", m+0}' "$work"/figures/*.fig 2>/dev/null; }
echo "== figures =="
echo "load held: $(fig groupFailures) failures in $(fig instances) instantiations, $(fig editorCycles) editor cycles, $(awk "BEGIN{printf \"%.3f\", $(fig audioSeconds)/3600}") h audio, soak $(awk "BEGIN{printf \"%.1f\", $(fig soakSeconds)/60}") min; throughput $ips"
echo "faults survived: $(fig cellsPassed) / $(fig cellsRun) cells"
echo "bad inputs tried: $(( $(fig inputsTried) + fuzz_execs )) ($(fig inputsTried) fixed corpus + $fuzz_execs fuzz executions:$fuzz_report $(fig inputCrashes) crashes, $(fig stateChangesOnReject) state changes on reject, peak +$(( $(figmax peakRssGrowthKb) / 1024 )) MB)"
echo "nothing lost: $(fig fieldsCompared) fields round-tripped, $(fig fieldDifferences) differences, $(fig bytesCompared) bytes re-saved with $(fig byteDifferences) byte differences, $(fig leakReports) leak reports"
exit $status
