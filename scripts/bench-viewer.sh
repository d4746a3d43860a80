#!/usr/bin/env bash
# The viewer's benchmark: its first paint, index, repaint, memory and
# search against references (bench/viewer/ViewerBench.cpp); exits 2 when a
# target is missed. --scale adds the pairs at 100 MiB, 1 GiB and 3 GiB (as
# far as the disk and the 32-bit address space allow), --size=MiB one size
# of its own, --shape=long lines of about a KiB; the big files are made in
# the build tree's bench prefix and removed afterwards.
#
# The benchmark runs in several processes one after another (3, or
# --processes=N), and each pair is judged on the median of its processes'
# ratios: the same build reads a pair of a millisecond's difference 0.95 in
# one process and 1.25 in the next under Wine, however many samples each
# takes, so one process's ratio says little. What is not a pair (memory a
# line) is missed when any process misses it.
# Usage: scripts/bench-viewer.sh [repetitions] [--scale | --size=MiB] [--shape=short|long] [--processes=N]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
processes=3
args=()
for a in "$@"; do
  case "$a" in
    --processes=*) processes="${a#*=}" ;;
    *) args+=("$a") ;;
  esac
done
case "$processes" in '' | *[!0-9]* | 0) echo "--processes takes a number from 1 on" >&2; exit 1 ;; esac

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
unjudged=0
for ((p = 1; p <= processes; p++)); do
  [ "$processes" -gt 1 ] && echo "== process $p of $processes"
  bash "$here/bench-run.sh" viewer_bench "${args[@]}" | tee "$log.run"
  rc=${PIPESTATUS[0]}
  # 1: it could not measure; anything past 2 is a fault of its own.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 2 ]; then rm -f "$log.run"; exit "$rc"; fi
  # A miss that no line names (the background index never completed).
  if [ "$rc" -eq 2 ] && ! grep -q ' missed' "$log.run"; then unjudged=1; fi
  sed "s/\r$//; s/^/$p\t/" "$log.run" >>"$log"
  rm -f "$log.run"
done
[ "$processes" -eq 1 ] && { [ "$unjudged" -eq 0 ] && ! grep -q ' missed' "$log" && exit 0; exit 2; }

echo "== the median of $processes processes"
awk -F'\t' -v unjudged="$unjudged" '
  # A pair: "<name> <side> <ms> <side> <ms> ratio <r> target <= <t> met|missed".
  match($2, / ratio +[0-9.]+ +target <= [0-9.]+ (met|missed)$/) {
    key = substr($2, 1, RSTART - 1)
    gsub(/ +[0-9]+\.[0-9]+/, "", key)  # the sides medians
    tail = substr($2, RSTART)
    split(tail, f, / +/)  # "", "ratio", r, "target", "<=", t, verdict
    if (!(key in target)) { order[++pairs] = key; target[key] = f[6] }
    ratios[key] = ratios[key] " " f[3]
    next
  }
  / target <= .* missed/ { others[$2] = 1 }
  END {
    missed = unjudged
    for (i = 1; i <= pairs; ++i) {
      key = order[i]
      n = split(substr(ratios[key], 2), r, " ")
      for (a = 1; a <= n; ++a)
        for (b = a + 1; b <= n; ++b)
          if (r[b] + 0 < r[a] + 0) { t = r[a]; r[a] = r[b]; r[b] = t }
      median = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
      met = median + 0 <= target[key] + 0
      if (!met) missed = 1
      list = ""
      for (a = 1; a <= n; ++a) list = list " " r[a]
      printf "%-60s ratios%s  median %.3f  target <= %s %s\n", key, list, median, target[key], met ? "met" : "missed"
    }
    for (line in others) { print "missed in a process: " line; missed = 1 }
    if (unjudged) print "a process missed a target that no line names"
    print "targets: " (missed ? "missed" : "all met")
    exit missed ? 2 : 0
  }' "$log"
