#!/usr/bin/env bash
# Lines that cannot be opened at start-up, on the real binary in a terminal:
# each is one line on standard output saying what and why, the exit code is
# 1, and not one escape sequence reaches the terminal (the screen is never
# taken). The bytes the pane got are checked, not only what it shows.
source "$(dirname "$0")/lib/harness.bash"
program=$1
home="$E2E_TMP/home"
mkdir -p "$home"
bytes="$E2E_TMP/bytes"
kinds="modem, a device path, tcp:host:port, telnet:host[:port] or exec:command"

e2e_start "env PS1='$ ' sh"
e2e_wait_for '$' || { echo "FAIL no shell"; exit 1; }
e2e_record "$bytes"
n=0
# Whether the record has the shell's next prompt after the line that begins with TEXT.
prompt_after() { tr -d '\r' <"$bytes" | awk -v t="$1" 'index($0, t) == 1 { seen = 1; next } seen && /^\$/ { found = 1 } END { exit !found }'; }
check_line() {  # check_line ENVIRONMENT OPTION EXPECTED-LINE
  n=$((n + 1))
  : >"$bytes"
  e2e_keys "env QXHOME=$home/ $1 $program $2; echo rc$n=\$?" Enter
  e2e_wait_for "rc$n=" 15 || { e2e_check "$2 ended" "rc$n=1" "$(e2e_pane | tail -3)"; return; }
  # The record lags the pane: all of this case (and the next prompt) is in
  # it before the next case empties it.
  e2e_until 10 prompt_after "rc$n=" || true
  e2e_check "$2: exit code" "rc$n=1" "$(e2e_pane | grep -o "rc$n=[0-9]*" | tail -1)"
  e2e_check "$2: no escape sequence" 0 "$(tr -cd '\033' <"$bytes" | wc -c)"
  # The line, between the echoed command and the exit code.
  e2e_check "$2: its one line" "$3" "$(tr -d '\r' <"$bytes" | sed -n '2p')"
  e2e_check "$2: nothing else" "rc$n=1" "$(tr -d '\r' <"$bytes" | sed -n '3p')"
}
check_line "" -pfoo "Tarnwick: the line cannot be opened: unknown line \"foo\" ($kinds)"
check_line "" -p/dev/ttyUSB9 "Tarnwick: the line cannot be opened: cannot open /dev/ttyUSB9: No such file or directory"
check_line "" -ptcp:no.such.host.invalid:23 "Tarnwick: the line cannot be opened: no.such.host.invalid:23: unknown host"
check_line "" -ptelnet:127.0.0.1:1 "Tarnwick: the line cannot be opened: 127.0.0.1:1: Connection refused"
check_line "QXLINE=tcp:127.0.0.1:1" "" "Tarnwick: the line cannot be opened: 127.0.0.1:1: Connection refused"
e2e_finish
