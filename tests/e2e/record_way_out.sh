#!/usr/bin/env bash
# A call over the built-in modem that the program's end cuts short is still
# recorded: after SIGTERM and after ESC CTRL-Q during the call to the demo
# host, QX.REC has the call's line and the session log its logoff block, as a
# hang-up would have written them.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(dirname "$tarnwick")/tw_demo_host"

# call_then NAME HOW: a call to the demo entry, ended by HOW (term or ctrl-q).
call_then() {
  local name=$1 how=$2 work="$E2E_TMP/$1"
  mkdir -p "$work/home"
  cp "$root"/share/* "$work/home/"
  rm -f "$work/home"/TARNWICK.* "$work/home/QX.REC"
  e2e_start "cd $work && QXHOME=$work/home/ TW_DEMO_HOST=$host exec $tarnwick"
  e2e_wait_for "Tarnwick サンプル電話帳" 10 || { echo "FAIL $name: the phone book was not read"; e2e_pane; return 1; }
  e2e_keys Escape
  e2e_wait_for "Q:uit" || e2e_check "$name: command menu" shown "$(e2e_pane | head -12)"
  e2e_keys L
  e2e_wait_for "Open LOG [" || e2e_check "$name: log opened" "Open LOG [" "$(e2e_pane)"
  e2e_keys Escape
  e2e_wait_gone "Q:uit" || true
  e2e_keys F1
  e2e_wait_for "体験局（モデム）" || { echo "FAIL $name: f.1 showed no phone book"; e2e_pane; return 1; }
  e2e_keys Enter
  e2e_wait_for "Command?" 20 || { echo "FAIL $name: the host's menu never came"; e2e_pane; return 1; }
  sleep 4  # longer than a blip, which leaves no record
  if [ "$how" = term ]; then
    kill -TERM "$(e2e_pid)"
  else
    e2e_keys Escape
    e2e_wait_for "Q:uit" || e2e_check "$name: command menu" shown "$(e2e_pane | head -12)"
    e2e_keys C-q
  fi
  e2e_wait_dead 5 || e2e_check "$name: the program ended" ended running
  local rec log
  rec=$(iconv -f cp932 -t utf-8 <"$work/home/QX.REC" 2>/dev/null | tr -d '\r')
  e2e_check "$name: one QX.REC line for the call" 1 "$(grep -c '体験局（モデム）  0120-0000$' <<<"$rec")"
  log=$(cd "$work" && ls [0-9]*.LOG 2>/dev/null | head -1)
  e2e_check "$name: logoff block" 1 "$(iconv -c -f cp932 -t utf-8 <"$work/$log" 2>/dev/null | grep -c '^++  Logoff : ')"
}

call_then sigterm term || E2E_FAILS=$((E2E_FAILS + 1))
call_then ctrl-q ctrl-q || E2E_FAILS=$((E2E_FAILS + 1))
e2e_finish
