#!/usr/bin/env bash
# CPU used by an idle, connected Tarnwick over 10 seconds, in an 80x25 tmux pane
# with a shell as the host on exec:. Usage: bench/idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
secs=${2:-10}
session=tw-idle-$$
tmux new-session -d -s "$session" -x 80 -y 25 \
  "QXHOME=$PWD/share/ $build/tarnwick '-pexec:bash --norc -i'; sleep 1"
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT
sleep 2
pid=$(pgrep -f "$build/tarnwick -pexec" | head -1)
a=$(awk '{print $1}' "/proc/$pid/schedstat")
sleep "$secs"
b=$(awk '{print $1}' "/proc/$pid/schedstat")
awk -v ns=$((b - a)) -v s="$secs" 'BEGIN { printf "idle CPU over %d s: %.1f ms (%.3f %%)\n", s, ns / 1e6, ns / 1e7 / s }'
