#!/usr/bin/env bash
# The viewer's benchmark: its first paint, index, repaint, memory and
# search against references (bench/viewer/ViewerBench.cpp); exits 2 when a
# target is missed.
# Usage: scripts/bench-viewer.sh [repetitions]
exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-run.sh" viewer_bench "$@"
