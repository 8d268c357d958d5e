#!/usr/bin/env bash
# The terminal with a real host on an exec: line: the host's prompt appears,
# typed text reaches it and its echo comes back, the cursor keys and the
# keypad send what their tables say in both modes, and a host that floods
# the line does not keep the menu key from working.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
home="$E2E_TMP/home"
mkdir -p "$home"

# A host program that shows every byte it gets in hex; 'c' and 'k' make it
# switch the terminal to application cursor keys and keypad, '.' ends a
# line of hex, 'x' leaves.
cat > "$E2E_TMP/keys.py" <<'PY'
import os, sys, tty
fd = sys.stdin.fileno()
old = tty.tcgetattr(fd)
tty.setraw(fd)
say = lambda s: os.write(1, s.encode())
say("keys>\r\n")
try:
    while True:
        b = os.read(fd, 1)
        if not b or b == b"x":
            break
        if b == b"c":
            say("\x1b[?1hcursor-app\r\n")
        elif b == b"k":
            say("\x1b=keypad-app\r\n")
        elif b == b".":
            say("|\r\n")
        else:
            say("%02x " % b[0])
finally:
    tty.tcsetattr(fd, tty.TCSAFLUSH, old)
    say("\r\nbye\r\n")
PY

e2e_start "cd $home && QXHOME=$home $tarnwick '-pexec:PS1=\"host\$ \" sh -i'"
e2e_wait_for 'host$' || { echo "FAIL the host's prompt never appeared"; e2e_pane; exit 1; }

# Typed text reaches the host; its echo and its answer are shown.
e2e_keys "echo typed-" "text" Enter
e2e_wait_for "typed-text" || e2e_check "host answer" "typed-text" "$(e2e_pane)"
e2e_check "echo and answer" "host$ echo typed-text|typed-text" \
  "$(e2e_pane | grep -F 'typed-text' | sed 's/ *$//' | head -2 | paste -sd'|')"

# hex_line KEYS...: the keys, then '.', and the hex line the host printed.
hex_lines() { e2e_pane | grep -c '|$' || true; }
more_hex_lines() { [ "$(hex_lines)" -gt "$1" ]; }
hex_line() {
  local before
  before=$(hex_lines)
  e2e_keys "$@" .
  e2e_until 5 more_hex_lines "$before" || true
  e2e_pane | grep '|$' | tail -1 | sed 's/ *|$//'
}
e2e_keys "python3 $E2E_TMP/keys.py" Enter
e2e_wait_for "keys>" || { echo "FAIL the key host never started"; e2e_pane; exit 1; }

e2e_check "cursor keys, normal mode" "1b 5b 41 1b 5b 42 1b 5b 43 1b 5b 44" "$(hex_line Up Down Right Left)"
e2e_check "keypad keys, numeric mode" "35 2d 30" "$(hex_line KP5 KP- KP0)"
e2e_check "main keyboard digits" "35 30" "$(hex_line 5 0)"
e2e_keys c
e2e_wait_for "cursor-app" || e2e_check "cursor mode" "cursor-app" "$(e2e_pane)"
e2e_check "cursor keys, application mode" "1b 4f 41 1b 4f 42 1b 4f 43 1b 4f 44" "$(hex_line Up Down Right Left)"
e2e_keys k
e2e_wait_for "keypad-app" || e2e_check "keypad mode" "keypad-app" "$(e2e_pane)"
e2e_check "keypad keys, application mode" \
  "1b 4f 75 1b 4f 52 1b 4f 70 1b 4f 53 1b 4f 6d 1b 4f 6c 1b 4f 6e" "$(hex_line KP5 KP- KP0 KP/ KP* KP+ KP.)"
e2e_check "digits stay digits in keypad mode" "35 30" "$(hex_line 5 0)"
e2e_check "HOME/CLR and HELP as PF1 and PF2" "1b 4f 50 1b 4f 51" "$(hex_line Home End)"
e2e_keys x
e2e_wait_for "bye" || e2e_check "key host leaves" "bye" "$(e2e_pane)"
e2e_wait_for 'host$'

# A flooding host: the menu key still opens the menu at once, and CTRL-C
# still reaches the host.
e2e_keys "yes 'flood flood flood'" Enter
e2e_wait_for "flood flood flood" || e2e_check "flood" "started" "$(e2e_pane)"
# A program held up by the flood would not show the menu at all; the time
# is printed (the benchmarks measure it), the bound leaves room for a
# loaded machine.
t0=$(date +%s%N)
e2e_keys Escape
e2e_wait_for "[ESC]:" 5 || e2e_check "menu during the flood within 5 s" "menu shown" "$(e2e_pane)"
t1=$(date +%s%N)
echo "menu $(( (t1 - t0) / 1000000 )) ms after ESC during the flood"
e2e_keys Escape
e2e_wait_gone "[ESC]:" || true
e2e_check "menu closed again" "" "$(e2e_pane | grep -F '[ESC]:' || true)"
e2e_keys C-c
e2e_wait_for "^C" 3 || e2e_check "CTRL-C reached the host" "^C" "$(e2e_pane | tail -4)"
e2e_keys "echo calm-" "again" Enter
e2e_wait_for "calm-again" 5 || e2e_check "host answers after the flood" "calm-again" "$(e2e_pane | tail -4)"
e2e_finish
