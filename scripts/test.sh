#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then each fuzz target for
# a bounded time, every build with warnings as errors. `--quick` runs the
# normal build's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== normal build ==" >&2
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_WERROR=ON
((quick)) && exit 0

echo "== sanitizer build ==" >&2
# Leaks inside third-party libraries only are suppressed (see the file).
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-third-party-leaks.supp
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_BENCH=OFF -DVL_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-O1

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets ==" >&2
  cmake -S "$root" -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVL_FUZZ=ON -DVL_SANITIZE=ON -DVL_BENCH=OFF -DVL_WERROR=ON -DVL_FUZZ_SECONDS="${VL_FUZZ_SECONDS:-60}" >/dev/null
  cmake --build build-fuzz -j "$jobs"
  (cd build-fuzz && ctest --output-on-failure -j "$jobs" -R '^fuzz_')
fi
