#!/usr/bin/env bash
# Builds the fuzz targets natively (clang, libFuzzer, ASan, UBSan) and runs
# each for a fixed number of executions. The test command runs them briefly
# as its fuzz_* tests.
# Usage: scripts/fuzz.sh [runs-per-target] [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}/fuzz"
runs="${1:-20000}"
shift || true

bash "$root/scripts/bootstrap.sh" test
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_RUNS="$runs" \
  -DPELL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# 10 M runs of the viewer's target take about 2 hours: a target may take
# three times that (2 s per 1,000 runs, and an hour), past which it hangs.
timeout=$((3600 + runs / 1000 * 2))
cd "$build" && ctest --output-on-failure --timeout "$timeout" "$@"
