# End-to-end harness: a program in an 80x25 tmux pane of a private tmux
# server, keys sent with send-keys, the pane read back as text, colours and
# cursor. Source it, then call e2e_start.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_SOCK="tw-e2e-$$"
E2E_TMP=$(mktemp -d)
E2E_FAILS=0

e2e_cleanup() {
  tmux -L "$E2E_SOCK" kill-server 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

tm() { tmux -L "$E2E_SOCK" "$@"; }

# e2e_start COMMAND...: the command in a fresh pane, 80x25 unless
# E2E_COLS / E2E_ROWS say otherwise. A pane started before goes.
e2e_start() {
  # A server of its own each time: one that is still going away cannot take the new pane.
  tm kill-server 2>/dev/null || true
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
e2e_dead() { [ "$(tm display -p -t e2e '#{pane_dead}')" = 1 ]; }

# e2e_wait_for TEXT [SECONDS]: until the pane shows TEXT.
e2e_wait_for() {
  local text=$1 limit=${2:-5} i
  for ((i = 0; i < limit * 50; i++)); do
    if e2e_pane | grep -qF -- "$text"; then return 0; fi
    sleep 0.02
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

# Display column (0-based) at which TEXT starts on pane row ROW.
e2e_column_of() { e2e_row "$1" | python3 "$E2E_LIB/column_of.py" "$2"; }

e2e_finish() {
  if [ "$E2E_FAILS" -ne 0 ]; then
    exit 1
  fi
  echo "ok"
}
