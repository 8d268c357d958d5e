#!/usr/bin/env bash
# Line speeds on a real tty device (one end of a socat pty pair), read from
# outside with stty: -s115200 runs the device at 115200, set speed=57600 at
# the batch prompt at 57600, and the settings listing shows what it runs.
source "$(dirname "$0")/lib/harness.bash"
program=$1
command -v socat >/dev/null || { echo "FAIL socat is not installed (scripts/setup --test)"; exit 1; }
home="$E2E_TMP/home"
mkdir -p "$home"
dev="$E2E_TMP/ttyA"
socat "pty,raw,echo=0,link=$dev" "pty,raw,echo=0,link=$E2E_TMP/ttyB" &
socat_pid=$!
trap 'kill $socat_pid 2>/dev/null || true; e2e_cleanup' EXIT
e2e_until 5 test -e "$dev" -a -e "$E2E_TMP/ttyB" || { echo "FAIL socat made no pty pair"; exit 1; }
device_speed() { stty -F "$dev" speed 2>/dev/null; }
speed_is() { [ "$(device_speed)" = "$1" ]; }

e2e_start "QXHOME=$home/ $program -p$dev -s115200; echo tarnwick-ended-\$?; sleep 60"
e2e_until 5 speed_is 115200 || true
e2e_check "-s115200 on the device" 115200 "$(device_speed)"

e2e_keys Escape
e2e_wait_for "[SS]" || e2e_check "menu window" shown "$(e2e_pane | head -12)"
e2e_keys B
e2e_wait_for "batch>" || e2e_check "batch prompt" shown "$(e2e_pane | head -12)"
e2e_keys "set speed=57600" Enter
e2e_until 5 speed_is 57600 || true
e2e_check "set speed=57600 on the device" 57600 "$(device_speed)"
e2e_wait_for "speed     = 57600" || e2e_check "listing shows the rate" "speed     = 57600" "$(e2e_pane | grep -o 'speed .*' | head -1)"
# ESC ends the listing's pause, ESC leaves the batch prompt for the menu's "*".
e2e_keys Escape
e2e_until 5 e2e_batch_prompt || e2e_check "listing ended" "batch>" "$(e2e_pane | head -13)"
e2e_keys Escape
e2e_until 5 e2e_menu_prompt || e2e_check "back in the menu" "*" "$(e2e_pane | head -13)"
e2e_keys q
e2e_wait_for "終了してもいいですか" || e2e_check "quit question" shown "$(e2e_pane | head -13)"
e2e_keys y
e2e_wait_for "tarnwick-ended-0" || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
