#!/usr/bin/env bash
# Idle while connected: CPU time and wake-ups (context switches) of Tarnwick,
# picocom and minicom over the same seconds, each in an 80x25 tmux pane with
# an idle shell as the host (Tarnwick on exec:, the others on a socat pty to
# the same shell), all three measured side by side in one run.
# Usage: bench/idle_compare.sh [build-dir] [seconds]
. "$(dirname "$0")/bench_lib.sh"
bench_init idlecmp "${1:-build}"
secs=${2:-30}
host="bash --norc --noprofile -i"
mkdir -p "$tmp/home"
for prog in picocom minicom; do pty_host "$tmp/tty-$prog" "$host"; done
tm new-session -d -x 80 -y 25 -s tarnwick "cd $tmp/home && QXHOME=$tmp/home exec $build/tarnwick '-pexec:$host'"
tm new-session -d -x 80 -y 25 -s picocom "exec picocom -q -b 115200 --noreset --nolock $tmp/tty-picocom"
tm new-session -d -x 80 -y 25 -s minicom "MINICOM='' exec minicom -o -b 115200 -D $tmp/tty-minicom"
sleep 3  # started, prompts drawn
stat() {  # PID -> "cpu_ns switches"
  local cpu sw
  cpu=$(awk '{ print $1 }' "/proc/$1/schedstat")
  sw=$(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "/proc/$1/status")
  echo "$cpu $sw"
}
declare -A pid before
for prog in tarnwick picocom minicom; do
  pid[$prog]=$(tm display -p -t "$prog" '#{pane_pid}')
  before[$prog]=$(stat "${pid[$prog]}")
done
echo "load before: $(load)"
sleep "$secs"
for prog in tarnwick picocom minicom; do
  read -r c0 s0 <<<"${before[$prog]}"
  read -r c1 s1 < <(stat "${pid[$prog]}")
  awk -v p="$prog" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t="$secs" \
    'BEGIN { printf "%-8s idle %d s: CPU %.1f ms, %d wake-ups\n", p, t, c / 1e6, s }'
done
echo "load after: $(load)"
