#!/usr/bin/env bash
# Time from a key sent into an 80x25 tmux pane to its effect on the pane.
# Usage: bench/key_latency.sh BUILD_DIR [N]   (uses BUILD_DIR/tw_frontend_check,
# which logs every key it reads on row 17). Prints the median and the worst.
set -euo pipefail
bin="$1/tw_frontend_check"
n=${2:-30}
sock="tw-lat-$$"
export LANG=C.UTF-8
tmux -L "$sock" -u new-session -d -x 80 -y 25 "$bin"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true' EXIT
sleep 0.5
times=()
for i in $(seq 1 "$n"); do
  before=$(tmux -L "$sock" capture-pane -p | sed -n 17p)
  t0=$(date +%s%N)
  tmux -L "$sock" send-keys x
  while [ "$(tmux -L "$sock" capture-pane -p | sed -n 17p)" = "$before" ]; do :; done
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "key to screen in tmux: median ${sorted[$((n / 2))]} us, worst ${sorted[$((n - 1))]} us over $n keys"
