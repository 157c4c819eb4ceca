#!/usr/bin/env bash
# Runs the whole reliability suite and prints its four figures, one line each,
# and a line of what is measured against the specified design and not gated:
# the test groups in the AddressSanitizer + UndefinedBehaviorSanitizer build
# (every group in its own child process, leaks checked in each), the groups
# that count render-thread allocations and resident memory in the plain
# build, the determinism group under valgrind's memcheck, every fuzz target
# for VL_FUZZ_SECONDS (default 60) in parallel from its committed corpus, and
# the instruction count per sample of the worst-case render under callgrind,
# gated at +10 % of the recorded baseline, and the thread groups in the
# ThreadSanitizer build, whose reports must all be races the committed list
# (tests/reliability/threads-by-design.txt) names.
#
# Environment: VL_SEED (one seed for the whole run; printed), VL_FUZZ_SECONDS,
# VL_SOAK_MINUTES (default 10), VL_NIGHTLY=1 (nightly iteration counts).
# Exit status: non-zero when any group, fuzz target, gate or build failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
bash scripts/setup.sh || exit 1

seed=${VL_SEED:-0x$(od -An -N8 -tx8 /dev/urandom | tr -d ' \n')}
export VL_SEED=$seed
export VL_SOAK_MINUTES=${VL_SOAK_MINUTES:-10}
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-third-party-leaks.supp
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

# The reliability program of build $1 with filter $2, its figures to $3;
# any further arguments go before the program (valgrind).
run_suite() {
  local dir=$1 filter=$2 figures=$3; shift 3
  local log="$work/out-$(basename "$figures").log"
  VIBROLUNE_HOME="$work/home-$(basename "$figures")" VL_ARTIFACTS="$root/$dir/reliability-artifacts" VL_FIGURES_OUT="$figures" \
    "$@" "$dir/tests/reliability/test_reliability" --gtest_color=no --gtest_filter="$filter" 2>"$log.err" \
    | grep -vE '^(\[ +(RUN|OK) +\]|bar: )' >"$log"
  local rc=${PIPESTATUS[0]}
  grep -E '^(F[0-9]|L[0-9]|N[0-9]|B[0-9])|FAILED|Failure|replay' "$log" | grep -v '^\[  PASSED' | sed 's/^/  /'
  [ "$rc" -eq 0 ] || tail -5 "$log.err" | sed 's/^/  /'
  return "$rc"
}

echo "== sanitizer build: every group (CTest slices in parallel) =="
build build-asan -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1
mkdir -p "$work/figures"
if ! (cd build-asan && VL_FIGURES_DIR="$work/figures" ctest -R '^reliability_' -j "$jobs" --output-on-failure \
      >"$work/ctest-asan.log" 2>&1); then
  status=1
  grep -E 'Failure|FAILED|replay|group |fuzz check' "$work/ctest-asan.log" | grep -v '^bar:' | head -60 | sed 's/^/  /'
fi
grep -E '^ *[0-9]+/[0-9]+ Test' "$work/ctest-asan.log" | sed 's/^/  /'
grep -hE '^(F[0-9]|L[0-9]|N[0-9]|B[0-9])' "$work/ctest-asan.log" | sed 's/^/  /'

echo "== thread sanitizer build: the thread groups =="
build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_TSAN=ON -DVL_BENCH=OFF
mkdir -p "$work/tsan"
# A report does not fail its child here (exitcode=0): every report is
# classified against the committed list of by-design races instead, and any
# other report fails the run.
TSAN_OPTIONS="exitcode=0 history_size=7 log_path=$work/tsan/report" \
  run_suite build-tsan 'Threads.*' "$work/figures/tsan.fig" || status=1
tsan_reports=$(bash scripts/tsan-reports.sh tests/reliability/threads-by-design.txt /dev/null "$work"/tsan/report*) \
  || status=1
grep -v '^TSan reports' <<<"$tsan_reports" | head -60 | sed 's/^/  /'
tsan_line=$(grep '^TSan reports' <<<"$tsan_reports")
echo "  $tsan_line"

echo "== plain build: render-thread allocations, resident memory; determinism under memcheck =="
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build 'Harness.AllocationCounter*:Faults.AutomationDuringRender:Load.Soak:Load.InstantiateAndDestroy' \
  "$work/figures/plain.fig" || status=1
if command -v valgrind >/dev/null; then
  VL_NO_FORK=1 run_suite build 'NothingLost.Determinism' "$work/figures/memcheck.fig" valgrind -q --error-exitcode=99 \
    || status=1
else
  echo "  valgrind is missing: N2 under memcheck not run"; status=1
fi

echo "== fuzz targets, ${fuzz_seconds} s each =="
fuzz_execs=0
fuzz_report=""
build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVL_FUZZ=ON -DVL_SANITIZE=ON -DVL_BENCH=OFF
pids=()
for target in build-fuzz/fuzz-targets/*.txt; do
  name=$(basename "$target" .txt)
  { read -r exe; read -r corpus; read -r options; } <"$target"
  mkdir -p "$work/corpus-$name"
  seeds=""
  [ -d "$corpus" ] && seeds=$corpus
  # shellcheck disable=SC2086 # the options are words
  ASAN_OPTIONS=detect_leaks=1 "$exe" -max_total_time="$fuzz_seconds" $options -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/$name-" "$work/corpus-$name" $seeds >"$work/fuzz-$name.log" 2>&1 &
  pids+=("$!:$name")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if ! wait "$pid"; then status=1; echo "  $name FAILED (log below)"; grep -vE '^bar: ' "$work/fuzz-$name.log" | tail -30; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz-$name.log" | grep -o '[0-9]*$' | tail -1)
  edges=$(grep -o 'cov: [0-9]*' "$work/fuzz-$name.log" | tail -1 | grep -o '[0-9]*')
  inputs=$(grep -o 'corp: [0-9]*' "$work/fuzz-$name.log" | tail -1 | grep -o '[0-9]*')
  fuzz_execs=$((fuzz_execs + ${execs:-0}))
  fuzz_report="$fuzz_report $name ${execs:-0} runs/${edges:-0} edges/${inputs:-0} inputs;"
  echo "  $name: ${execs:-0} executions, ${edges:-0} edges, corpus of ${inputs:-0} inputs"
done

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
    # The regression gate: instruction counts are deterministic.
    if [ $((per * 10)) -gt $((base * 11)) ]; then
      status=1
      ips="$ips: FAILED, beyond +10 % of the baseline"
    fi
  else
    status=1
    ips="not measured (callgrind failed: $work/cg.err)"
  fi
  build/tests/reliability/reliability_throughput 2 2>/dev/null | grep 'real time' | sed 's/^/  /'
fi
echo "  $ips"

# The four figures: the sanitizer run and the plain runs added, the fuzz
# executions added to the bad inputs; peaks and largest values as maxima.
fig() { awk -F= -v k="$1" '$1==k{s+=$2} END{printf "%s", s+0}' "$work"/figures/*.fig 2>/dev/null; }
figmax() { awk -F= -v k="$1" '$1==k && $2>m{m=$2} END{printf "%s", m+0}' "$work"/figures/*.fig 2>/dev/null; }
echo "== figures =="
echo "load held: $(fig groupFailures) failures in $(fig instances) instantiations, $(fig editorCycles) editor cycles, $(awk "BEGIN{printf \"%.3f\", $(fig audioSeconds)/3600}") h audio, soak $(awk "BEGIN{printf \"%.1f\", $(fig soakSeconds)/60}") min; throughput $ips"
echo "faults survived: $(fig cellsPassed) / $(fig cellsRun) cells; ${tsan_line:-TSan reports: not counted}"
echo "bad inputs tried: $(( $(fig inputsTried) + fuzz_execs )) ($(fig inputsTried) fixed corpus + $fuzz_execs fuzz executions:$fuzz_report $(fig inputCrashes) crashes, hangs or sanitizer reports, $(fig stateChangesOnReject) state changes on reject, peak +$(awk "BEGIN{printf \"%.1f\", $(figmax peakRssGrowthKb)/1024}") MB per input, +$(( $(figmax peakBombRssGrowthKb) / 1024 )) MB per decompression bomb)"
echo "nothing lost: $(fig fieldsCompared) fields round-tripped, $(fig fieldDifferences) differences, $(fig bytesCompared) bytes re-saved with $(fig byteDifferences) byte differences, $(fig leakReports) leak reports"
echo "measured against the design (not gated): largest level under random settings $(figmax largestRandomLevel) ($(fig loudRandomBlocks) blocks beyond the bound), denormal input $(figmax denormalSlowdown) x the time of noise, $(fig subnormalOutputs) subnormal outputs without flush-to-zero, largest click of an unsmoothed parameter $(figmax largestUngatedClick), $(fig byDesignAllocations) render-thread allocations of by-design events"
exit $status
