#!/usr/bin/env bash
# vttest as the host on an exec: line: its cursor-movement screen comes out
# whole (the border of *'s and +'s drawn by cursor addressing, index, reverse
# index and next line); the E frame is missing because the screen-alignment
# fill ESC # 8 is not recognised (its text is erased again by vttest), and
# the column switch ESC [ ? 3 l that the next screen sends shows as text.
source "$(dirname "$0")/lib/harness.bash"
program=$(realpath "$1")
command -v vttest >/dev/null || { echo "FAIL vttest is not installed (scripts/setup --test)"; exit 1; }
home="$E2E_TMP/home"
mkdir -p "$home"

# vttest on a pseudo-terminal of its own; its device-attributes request is
# answered here (the emulator does not answer it), everything else passes.
cat > "$E2E_TMP/relay.py" <<'PY'
import os, pty, select, sys, tty
pid, fd = pty.fork()
if pid == 0:
    os.execvp("vttest", ["vttest", "24x80.80"])
stdin = sys.stdin.fileno()
tty.setraw(stdin)
tail = b""
while True:
    ready, _, _ = select.select([fd, stdin], [], [])
    if fd in ready:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        seen = tail + data
        if b"\x1b[0c" in seen or b"\x1b[c" in seen:
            os.write(fd, b"\x1b[?1;2c")
            seen = b""
        tail = seen[-4:]
        os.write(1, data)
    if stdin in ready:
        data = os.read(stdin, 4096)
        if not data:
            break
        os.write(fd, data)
PY

e2e_start "QXHOME=$home/ QXLINE='exec:python3 $E2E_TMP/relay.py' $program"
e2e_wait_for "Enter choice number" 10 || { echo "FAIL vttest's menu never appeared"; e2e_pane; exit 1; }
e2e_keys 1 Enter
e2e_wait_for "Push <RETURN>" 10 || { echo "FAIL the cursor-movement screen never appeared"; e2e_pane; exit 1; }
e2e_settle

stars=$(printf '%.0s*' {1..80})
pluses="*$(printf '%.0s+' {1..78})*"
blank="*+$(printf '%76s' '')+*"
text() { printf '*+%-76s+*\n' "$(printf '%10s%s' '' "$1")"; }
expected=$(
  echo "$stars"; echo "$pluses"
  for _ in 3 4 5 6 7 8 9 10; do echo "$blank"; done
  text "The screen should be cleared,  and have an unbroken bor-"
  text "der of *'s and +'s around the edge,   and exactly in the"
  text "middle  there should be a frame of E's around this  text"
  text "with  one (1) free position around it.    Push <RETURN>"
  for _ in 15 16 17 18 19 20 21 22; do echo "$blank"; done
  echo "$pluses"; echo "$stars"
)
e2e_check "cursor-movement screen" "$expected" "$(e2e_pane | head -24)"

# The next pass asks for 80 columns with ESC [ ? 3 l: not recognised, shown.
# The next pass draws its screen anew: the second Enter is for it.
first=$(e2e_pane)
e2e_keys Enter
e2e_until 5 e2e_not e2e_pane_is "$first" || true
e2e_settle
e2e_keys Enter
e2e_wait_for "Test of autowrap" 10 || e2e_check "autowrap screen" shown "$(e2e_pane)"
e2e_check "column switch shown as text" "ESC[?3l" "$(e2e_pane | grep -o 'ESC\[?3l' | head -1)"
e2e_finish
