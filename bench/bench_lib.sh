# Sourced by the bench scripts that drive programs in tmux panes:
#   . "$(dirname "$0")/bench_lib.sh"; bench_init NAME "${1:-build}"
# Strict mode, the tree as the working folder, the build folder as an
# absolute path ($build), a scratch folder ($tmp), a tmux server of the
# script's own (tm), and on exit: the server, the started hosts and the
# scratch folder gone.
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8

bench_pids=()
bench_cleanup() {
  # The panes' programs keep their files on the hang-up that ending the
  # server sends, so the scratch folder goes once they have ended.
  local panes p i
  panes=$(tm list-panes -a -F '#{pane_pid}' 2>/dev/null || true)
  tm kill-server 2>/dev/null || true
  for p in "${bench_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in $panes; do
    for ((i = 0; i < 200; i++)); do kill -0 "$p" 2>/dev/null || break; sleep 0.025; done
  done
  for ((i = 0; i < 20; i++)); do rm -rf "$tmp" 2>/dev/null && return 0; sleep 0.05; done
  rm -rf "$tmp"
}

bench_init() {  # NAME BUILD-DIR
  build=$(realpath "$2")
  tmp=$(mktemp -d)
  sock="tw-$1-$$"
  trap bench_cleanup EXIT
}

# The script's tmux server; no user configuration.
tm() { tmux -L "$sock" -f /dev/null "$@"; }

# A host command behind a socat pty pair, the pty at LINK once this returns;
# its pid in $host_pid. Options of the host's side default to a plain pty.
pty_host() {  # LINK COMMAND [EXEC-OPTIONS]
  socat PTY,link="$1",raw,echo=0 EXEC:"$2",${3:-pty,setsid,ctty,stderr} 2>/dev/null &
  host_pid=$!
  bench_pids+=("$host_pid")
  local i
  for ((i = 0; i < 200; i++)); do [ -e "$1" ] && break; sleep 0.01; done
}

# Ends the host pty_host started last.
stop_host() {
  [ -n "${host_pid:-}" ] || return 0
  kill "$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
  local keep=() p
  for p in "${bench_pids[@]}"; do [ "$p" = "$host_pid" ] || keep+=("$p"); done
  bench_pids=("${keep[@]}")
  host_pid=
}

# Waits until TEXT is on the pane of SESSION; a slow poll, since reading the
# pane costs the tmux server time too.
wait_pane() {  # SESSION TEXT SECONDS
  local i
  for ((i = 0; i < $3 * 20; i++)); do
    tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.05
  done
  echo "timed out waiting for $2" >&2
  tm capture-pane -p -t "$1" >&2 || true
  return 1
}

# The median of the numbers on standard input, one a line.
# wait_file FILE SECONDS: until the counting host has written its figure.
wait_file() {  # FILE SECONDS
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    [ -f "$1" ] && return 0
    sleep 0.05
  done
  echo "timed out waiting for the host's figure" >&2
  tm capture-pane -p -t u >&2 || true
  return 1
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

load() { cut -d' ' -f1-3 /proc/loadavg; }
