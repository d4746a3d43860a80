#!/usr/bin/env bash
# The viewer's benchmark: ListLoad and the first paint of 20 MiB files
# against reading the same file once.
# Usage: scripts/bench-viewer.sh [repetitions]
exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-run.sh" viewer_bench "$@"
