#!/usr/bin/env bash
# CPU used by Tarnwick while background redialing waits out its busywait
# countdown (a host on 127.0.0.1 that refuses, through the built-in modem),
# in an 80x25 tmux pane. Usage: bench/redial_idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
secs=${2:-20}
home=$(mktemp -d)
session=tw-redial-idle-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$home"' EXIT
refused=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
echo "0120-4444 127.0.0.1:$refused" > "$home/QXMODEM.DIR"
printf 'Idle,2400\r\nset atwait=50\r\nset busywait=%d\r\n#\r\n\r\n#busy\r\nBusy,2400,0120-4444\r\n#\r\n' \
  $((secs + 30)) > "$home/QXV.DAT"
tmux new-session -d -s "$session" -x 80 -y 25 "QXHOME=$home/ $build/tarnwick; sleep 1"
sleep 2
tmux send-keys -t "$session" F1
sleep 1
tmux send-keys -t "$session" D
sleep 4  # the modem set-up, the first (refused) dial; the countdown runs
tmux capture-pane -p -t "$session" | tail -1 | grep -q 'B$' || { echo "background redialing is not waiting" >&2; exit 1; }
pid=$(pgrep -f "^$build/tarnwick$" | head -1)
a=$(awk '{print $1}' "/proc/$pid/schedstat")
sleep "$secs"
b=$(awk '{print $1}' "/proc/$pid/schedstat")
awk -v ns=$((b - a)) -v s="$secs" \
  'BEGIN { printf "CPU while background redialing waits, over %d s: %.1f ms (%.3f %%)\n", s, ns / 1e6, ns / 1e7 / s }'
