#!/usr/bin/env bash
# The terminal is given back on every way out (normal end, SIGTERM, SIGHUP,
# a crash signal) and on a stop signal, and taken again on SIGCONT; a too small terminal gets a message and recovers when
# enlarged, also in 20-row mode; without a terminal the program runs headless.
source "$(dirname "$0")/lib/harness.bash"
check_tool="$(dirname "$1")/tw_frontend_check"
e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '; stty -g > $E2E_TMP/before; clear" Enter
e2e_until 5 test -s "$E2E_TMP/before" && e2e_settle

# The check tool's process, the child of the pane's shell.
tool_pid() { e2e_until 5 pgrep -P "$(e2e_pid)" -x tw_frontend_che; }
# Whether process PID has its handler of SIGUSR1 (the bit of signal 10 in
# the caught signals' mask): before that the signal would end it.
catches_usr1() {
  local mask
  mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 9) & 1))
}

# run_and_end HOW: starts the check tool from the shell, ends it HOW, and
# compares the terminal modes afterwards with those before.
run_and_end() {
  local how=$1 tool_pid=""
  e2e_keys "$check_tool; stty -g > $E2E_TMP/after; echo back\"\"-\$?" Enter
  e2e_wait_for "Tarnwick frontend check" || { e2e_check "$how: started" started "never"; return; }
  tool_pid=$(tool_pid) || { e2e_check "$how: process found" found never; return; }
  case $how in
    quit) e2e_keys C-q ;;
    *) kill -"$how" "$tool_pid" ;;
  esac
  e2e_wait_for "back-" || { e2e_check "$how: shell came back" yes no; return; }
  e2e_check "$how: terminal modes restored" "$(cat "$E2E_TMP/before")" "$(cat "$E2E_TMP/after")"
  if e2e_pane | grep -q "Tarnwick frontend check"; then e2e_check "$how: alternate screen left" left "still shown"; fi
  e2e_keys "clear" Enter
  e2e_wait_gone "back-" || true
}
run_and_end quit
run_and_end TERM
run_and_end HUP
run_and_end SEGV

# A stop signal gives the terminal back; fg takes it again and redraws.
e2e_keys "$check_tool" Enter
e2e_wait_for "Tarnwick frontend check" || e2e_check "TSTP: started" started never
tool_pid=$(tool_pid) || e2e_check "TSTP: process found" found never
kill -TSTP "$tool_pid"
e2e_wait_for "Stopped" || e2e_check "TSTP: the shell came back" yes "$(e2e_pane | tail -3)"
# The marker is quoted apart so that the typed line itself does not match it.
e2e_keys "stty -g > $E2E_TMP/after; echo stopped-'ok'" Enter
e2e_wait_for "stopped-ok" || true
e2e_check "TSTP: terminal modes restored" "$(cat "$E2E_TMP/before")" "$(cat "$E2E_TMP/after")"
if e2e_pane | grep -q "Tarnwick frontend check"; then e2e_check "TSTP: alternate screen left" left "still shown"; fi
e2e_keys "clear; fg" Enter
e2e_wait_for "Tarnwick frontend check" || e2e_check "CONT: taken again and redrawn" redrawn "$(e2e_pane | head -3)"
e2e_keys C-q
e2e_wait_for '$ ' || true
e2e_keys "clear" Enter
e2e_wait_gone "stopped-ok" || true

# Too small, then enlarged again; 20-row mode fits into 80x20.
e2e_keys "$check_tool" Enter
e2e_wait_for "Tarnwick frontend check" || e2e_check "started again" started never
tm resize-window -t e2e -x 60 -y 20
e2e_wait_for "Terminal too small (60x20)" || e2e_check "too small message" shown "$(e2e_pane | head -3)"
tm resize-window -t e2e -x 80 -y 25
e2e_wait_for "Tarnwick frontend check" || e2e_check "recovers when enlarged" recovered "$(e2e_pane | head -3)"
e2e_check "pattern intact after resize" "漢字かなｶﾀｶﾅ" "$(e2e_row 1 | cut -c1-24 | sed 's/ *$//')"
e2e_keys C-t
tm resize-window -t e2e -x 80 -y 20
e2e_settle
e2e_wait_for "Tarnwick frontend check" || e2e_check "20 rows fit 80x20" fits "$(e2e_pane | head -3)"
e2e_keys C-q
e2e_wait_for '$ ' || true
tm resize-window -t e2e -x 80 -y 25

# Headless: standard input and output are not a terminal.
out="$E2E_TMP/headless.out"
TW_SCREEN_DUMP="$E2E_TMP/headless.dump" "$check_tool" < /dev/null > "$out" 2>&1 &
pid=$!
e2e_until 5 catches_usr1 $pid || e2e_check "headless: handlers in place" yes no
kill -USR1 $pid
e2e_until 5 test -s "$E2E_TMP/headless.dump" || e2e_check "headless dump" written never
kill -TERM $pid
wait $pid 2>/dev/null || true
e2e_check "headless writes nothing to its output" "0" "$(stat -c %s "$out")"
e2e_check "headless still keeps the screen" "Tarnwick frontend check" "$(sed -n 2p "$E2E_TMP/headless.dump")"
e2e_finish
