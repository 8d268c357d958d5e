#!/usr/bin/env bash
# Time from a key sent into an 80x25 tmux pane to its effect on the pane, for
# the frontend check tool (BUILD_DIR/tw_frontend_check logs every key it reads
# on row 17) and, as the floor tmux itself sets, for cat in the same run.
# Usage: bench/key_latency.sh BUILD_DIR [N]
set -euo pipefail
n=${2:-30}
export LANG=C.UTF-8

measure() {  # measure NAME ROW COMMAND
  local name=$1 row=$2 sock="tw-lat-$$-$1" before t0 t1 i
  tmux -L "$sock" -u new-session -d -x 80 -y 25 "$3"
  sleep 0.5
  local times=()
  for ((i = 0; i < n; i++)); do
    before=$(tmux -L "$sock" capture-pane -p | sed -n "${row}p")
    t0=$(date +%s%N)
    tmux -L "$sock" send-keys x
    while [ "$(tmux -L "$sock" capture-pane -p | sed -n "${row}p")" = "$before" ]; do :; done
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  tmux -L "$sock" kill-server
  local sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "$name: median ${sorted[$((n / 2))]} us, worst ${sorted[$((n - 1))]} us over $n keys"
}

measure tarnwick-frontend 17 "$1/tw_frontend_check"
measure cat-floor 1 "cat"
