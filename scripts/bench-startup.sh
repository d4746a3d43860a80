#!/usr/bin/env bash
# The start-up benchmark: the host against a bare baseline, alternated,
# medians and ratios printed.
# Usage: scripts/bench-startup.sh [pairs]
exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-run.sh" startup_bench "$@"
