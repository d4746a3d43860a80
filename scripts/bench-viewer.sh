#!/usr/bin/env bash
# The viewer's benchmark: its first paint, index, repaint, memory and
# search against references (bench/viewer/ViewerBench.cpp); exits 2 when a
# target is missed. --scale adds the pairs at 100 MiB, 1 GiB and 3 GiB (as
# far as the disk and the 32-bit address space allow), --size=MiB one size
# of its own, --shape=long lines of about a KiB; the big files are made in
# the build tree's bench prefix and removed afterwards.
# Usage: scripts/bench-viewer.sh [repetitions] [--scale | --size=MiB] [--shape=short|long]
exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-run.sh" viewer_bench "$@"
