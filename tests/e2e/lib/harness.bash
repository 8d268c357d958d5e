# End-to-end harness: a program in an 80x25 tmux pane of a private tmux
# server, keys sent with send-keys, the pane read back as text, colours and
# cursor. Source it, then call e2e_start.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_SOCK="tw-e2e-$$"
E2E_TMP=$(mktemp -d)
E2E_FAILS=0
# A program started without a home of its own makes one here, never in the
# home of whoever runs the tests.
export XDG_DATA_HOME="$E2E_TMP/xdg-data"

# Milliseconds of a clock that only goes forward (the time since boot), so
# that no change of the wall clock moves a deadline.
e2e_ms() {
  local up
  read -r up _ </proc/uptime
  echo $((10#${up/./} * 10))
}

# e2e_until SECONDS COMMAND...: runs COMMAND until it succeeds, for SECONDS
# (a whole number) at most; fails when the time is up. A loaded machine makes
# each try slower, never the wait shorter.
e2e_until() {
  local end=$(($(e2e_ms) + $1 * 1000))
  shift
  until "$@"; do
    [ "$(e2e_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}

e2e_not() { ! "$@"; }
# Whether a process of session SID is left (an ended one its parent has
# not taken yet does not count).
e2e_session_left() { [ -n "$1" ] && pgrep -s "$1" -r R,S,D,T,t >/dev/null; }
# Ends the tmux server and waits until the programs of its pane have ended
# too: one that is going away may still write into the test's directory, or
# into a home the next program starts in.
e2e_stop_server() {
  local sid=""
  sid=$(tmux -L "$E2E_SOCK" display -p -t e2e '#{pane_pid}' 2>/dev/null) || sid=""
  tmux -L "$E2E_SOCK" kill-server 2>/dev/null || true
  e2e_until 10 e2e_not e2e_session_left "$sid" || true
}
e2e_cleanup() {
  e2e_stop_server
  # A program of a session of its own (an exec: host on its own terminal)
  # may write a file a moment after its terminal went away.
  e2e_until 10 rm -rf "$E2E_TMP" 2>/dev/null || rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

tm() { tmux -L "$E2E_SOCK" "$@"; }

# e2e_start COMMAND...: the command in a fresh pane, 80x25 unless
# E2E_COLS / E2E_ROWS say otherwise. A pane started before goes.
e2e_start() {
  # A server of its own each time: one that is still going away cannot take the new pane.
  e2e_stop_server
  E2E_STARTS=$((${E2E_STARTS:-0} + 1))
  E2E_SOCK="tw-e2e-$$-$E2E_STARTS"
  tm -u new-session -d -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" -s e2e "$*"
  tm set-option -g remain-on-exit on >/dev/null
}

# e2e_resize COLS ROWS: the pane (its window) takes that size.
e2e_resize() { tm resize-window -t e2e -x "$1" -y "$2"; }
# e2e_record FILE: every byte the pane's program writes from now on goes to FILE too.
e2e_record() { tm pipe-pane -t e2e -o "cat >>'$1'"; }

e2e_keys() { tm send-keys -t e2e "$@"; }
e2e_pane() { tm capture-pane -p -t e2e; }
e2e_pane_colours() { tm capture-pane -p -e -t e2e; }
e2e_row() { e2e_pane | sed -n "$(($1 + 1))p"; }
e2e_cursor() { tm display -p -t e2e '#{cursor_x} #{cursor_y}'; }
e2e_pid() { tm display -p -t e2e '#{pane_pid}'; }
# Whether the pane's program has read every key sent so far (its terminal's
# input queue is empty).
e2e_input_read() {
  python3 - "$(tm display -p -t e2e '#{pane_tty}')" <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
sys.exit(0 if waiting == 0 else 1)
PY
}
# e2e_keys_read [SECONDS]: until the pane's program has read the keys sent.
e2e_keys_read() { e2e_until "${1:-5}" e2e_input_read; }
e2e_dead() { [ "$(tm display -p -t e2e '#{pane_dead}')" = 1 ]; }

# Whether the pane shows TEXT now.
e2e_shows() { e2e_pane | grep -qF -- "$1"; }
# Whether a row of the pane matches the extended expression ERE.
e2e_shows_matching() { e2e_pane | grep -qE -- "$1"; }
# The row above the command menu's status bar (the row that ends with the
# code sets, such as [SS]), where its prompt "*" and the batch prompt stand
# while they wait for a line.
e2e_above_status() { e2e_pane | grep -B1 -E '\[[A-Z]{2}\] *$' | head -1; }
e2e_menu_prompt() { [ "$(e2e_above_status)" = "*" ]; }
e2e_batch_prompt() { [ "$(e2e_above_status)" = "batch>" ]; }
# e2e_wait_for TEXT [SECONDS]: until the pane shows TEXT.
e2e_wait_for() { e2e_until "${2:-5}" e2e_shows "$1"; }
# e2e_wait_gone TEXT [SECONDS]: until the pane no longer shows TEXT.
e2e_wait_gone() { e2e_until "${2:-5}" e2e_not e2e_shows "$1"; }
# e2e_wait_row ROW TEXT [SECONDS]: until pane row ROW (0-based) shows TEXT.
e2e_row_shows() { e2e_row "$1" | grep -qF -- "$2"; }
e2e_wait_row() { e2e_until "${3:-5}" e2e_row_shows "$1" "$2"; }
# Whether pane row ROW (0-based) matches the extended expression ERE.
e2e_row_matches() { e2e_row "$1" | grep -qE -- "$2"; }
# e2e_wait_pane TEXT [SECONDS]: until the whole pane is TEXT.
e2e_pane_is() { [ "$(e2e_pane)" = "$1" ]; }
e2e_wait_pane() { e2e_until "${2:-5}" e2e_pane_is "$1"; }
# e2e_wait_dead [SECONDS]: until the pane's program has ended.
e2e_wait_dead() { e2e_until "${1:-5}" e2e_dead; }
# e2e_settle [SECONDS]: until the pane stays the same for a third of a
# second: the output that the last keys caused has come.
e2e_settle() {
  local end before now pane since
  end=$(($(e2e_ms) + ${1:-5} * 1000))
  before=$(e2e_pane)
  since=$(e2e_ms)
  while now=$(e2e_ms); [ "$now" -lt "$end" ]; do
    [ $((now - since)) -ge 330 ] && return 0
    sleep 0.05
    pane=$(e2e_pane)
    if [ "$pane" != "$before" ]; then
      before=$pane
      since=$(e2e_ms)
    fi
  done
  return 1
}

e2e_check() {  # e2e_check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"
    echo "  expected: $2"
    echo "  actual:   $3"
    E2E_FAILS=$((E2E_FAILS + 1))
  fi
}

# e2e_fail WHAT: a failure that has no expected text to show.
e2e_fail() {
  echo "FAIL $*"
  E2E_FAILS=$((E2E_FAILS + 1))
}

# Display column (0-based) at which TEXT starts on pane row ROW.
e2e_column_of() { e2e_row "$1" | python3 "$E2E_LIB/column_of.py" "$2"; }

e2e_finish() {
  if [ "$E2E_FAILS" -ne 0 ]; then
    exit 1
  fi
  echo "ok"
}
