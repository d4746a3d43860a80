#!/usr/bin/env bash
# The start-up benchmark: the host against a bare baseline, alternated,
# medians and ratios printed; the 32-bit programs, then the 64-bit ones,
# each against the baseline built for its width. Exits non-zero when either
# misses its target.
# Usage: scripts/bench-startup.sh [pairs]
here="$(dirname "${BASH_SOURCE[0]}")"
rc=0
echo "== 32-bit: PellLoader.exe"
bash "$here/bench-run.sh" startup_bench "$@" || rc=$?
echo "== 64-bit: PellLoader64.exe"
bash "$here/bench-run.sh" --64 startup_bench "$@" || rc=$?
exit "$rc"
