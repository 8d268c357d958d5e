#!/usr/bin/env bash
# The ways out that a signal asks for keep what quitting keeps: a host sends
# numbered lines, then the program is ended by SIGTERM, by SIGHUP when its
# terminal goes away (the tmux pane killed), or by q on the too-small screen.
# The next start in the same home shows the screen as it was left and finds
# the lines in the viewer.
source "$(dirname "$0")/lib/harness.bash"
program=$1

# tarnwick_pid: the program in the pane (a child of the pane's shell), once it runs.
pane_child() { pgrep -P "$(e2e_pid)" -x tarnwick >/dev/null; }
tarnwick_pid() {
  e2e_until 5 pane_child || true
  pgrep -P "$(e2e_pid)" -x tarnwick || true
}
running() { kill -0 "$1" 2>/dev/null; }
top_row() { e2e_row 0 | sed 's/[^0-9a-z ].*//; s/ *$//'; }
top_row_is() { [ "$(top_row)" = "$1" ]; }

for how in TERM HUP SMALL; do
  home="$E2E_TMP/home-$how"
  mkdir -p "$home"
  printf '\r\n' > "$home/QXV.DAT"
  printf '#!/bin/sh\nif [ ! -e %s/sent ]; then touch %s/sent; seq -f "row %%g" 1 300; fi\nexec cat\n' \
    "$home" "$home" > "$home/host.sh"
  chmod +x "$home/host.sh"
  run="cd $home && QXHOME=$home/ QXLINE='exec:$home/host.sh' $program; echo tarnwick-ended-\$?; sleep 60"

  e2e_start "$run"
  e2e_wait_for "row 300" 10 || e2e_check "$how: the host's lines" shown "$(e2e_pane | tail -3)"
  pid=$(tarnwick_pid)
  [ -n "$pid" ] || e2e_check "$how: the program found" found none
  case $how in
    TERM)
      kill -TERM "$pid"
      e2e_wait_for "tarnwick-ended-143" || e2e_check "$how: ended as the signal ends it" 143 "$(e2e_pane | tail -2)"
      ;;
    HUP) tm kill-pane -t e2e ;;  # the terminal goes: the kernel sends SIGHUP
    SMALL)
      e2e_resize 80 20
      e2e_wait_for "Terminal too small (80x20)" || e2e_check "$how: too-small screen" shown "$(e2e_pane | head -3)"
      e2e_keys q
      e2e_wait_for "tarnwick-ended-1" || e2e_check "$how: q quits" "tarnwick-ended-1" "$(e2e_pane | tail -3)"
      ;;
  esac
  e2e_until 10 e2e_not running "$pid" || e2e_check "$how: the program ended" ended "still running"

  e2e_start "$run"
  e2e_wait_for "row 299" 10 || e2e_check "$how: screen resumed" shown "$(e2e_pane | tail -4)"
  e2e_keys PPage
  e2e_wait_for "[ BOTTOM" || e2e_check "$how: viewer open" shown "$(e2e_pane | tail -4)"
  e2e_keys F
  e2e_wait_for "Find" || true
  e2e_keys "row 17" Enter
  e2e_wait_gone "Find" || true
  e2e_keys C-r
  e2e_until 5 top_row_is "row 179" || e2e_check "$how: kept lines found after the restart" "row 179" "$(top_row)"
  e2e_keys Escape
  e2e_wait_gone "[ BOTTOM" || true
  e2e_keys Escape
  e2e_wait_for "Q:uit" || true
  e2e_keys q
  e2e_wait_for "終了してもいいですか" || e2e_check "$how: quit question" shown "$(e2e_pane | head -12)"
  e2e_keys y
  e2e_wait_for "tarnwick-ended-0" || e2e_check "$how: quit after the restart" 0 "$(e2e_pane | tail -3)"
done
[ "$E2E_FAILS" = 0 ] || e2e_pane
e2e_finish
