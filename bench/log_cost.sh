#!/usr/bin/env bash
# What a session log costs on receive: N MB of plain lines from a pty host to
# Tarnwick in an 80x25 pane, with no log and with a log opened by the phone
# book's start-up section, in interleaved rounds; medians and the ratio. With
# TW_BASE=other-build-dir that build's Tarnwick runs both ways too.
# Usage: bench/log_cost.sh [build-dir] [rounds] [MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-3}
mb=${3:-10}
harness=$PWD/bench/e2e_throughput.py
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/nolog" "$tmp/log"
printf 'bench,115200\r\n#\r\n' > "$tmp/nolog/QXV.DAT"
printf 'bench,115200\r\nopen BENCH.LOG\r\n#\r\n' > "$tmp/log/QXV.DAT"

builds=(new)
[ -n "${TW_BASE:-}" ] && builds+=(base)
declare -A times
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for b in "${builds[@]}"; do
    bin=$build/tarnwick
    [ "$b" = base ] && bin=$(realpath "$TW_BASE")/tarnwick
    for home in nolog log; do
      rm -f "$tmp/$home/BENCH.LOG"
      out=$(python3 "$harness" --rows 25 --mb "$mb" --name "$b-$home" \
            "cd $tmp/$home && QXHOME=$tmp/$home $bin -s115200 -p{LINE}" 2>&1) || { echo "  $b $home failed: $out"; continue; }
      t=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "s" && $(i - 2) == "MB") { print $(i - 1); exit } }' <<<"$out")
      [ "$home" = log ] && echo "  round $round $b: log of $(stat -c %s "$tmp/log/BENCH.LOG" 2>/dev/null || echo 0) bytes"
      times[$b-$home]+="$t "
      echo "  round $round $b $home: $t s"
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { tr ' ' '\n' | { grep . || true; } | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for b in "${builds[@]}"; do
  n=$(median <<<"${times[$b-nolog]}")
  l=$(median <<<"${times[$b-log]}")
  awk -v b="$b" -v n="$n" -v l="$l" -v mb="$mb" 'BEGIN { printf "%s: %s MB plain, no log %s s, with a log %s s: %.2fx\n", b, mb, n, l, l / n }'
done
