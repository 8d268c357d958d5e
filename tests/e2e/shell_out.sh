#!/usr/bin/env bash
# Shell-out against real programs, with an interactive shell on exec: as the
# host: D runs ls -l / with a pause while the host keeps talking (its text
# shows afterwards and the line is still up); zmodem both ways with lrzsz
# through QXIN and QXOUT, one QX.XFL line per file: the auto start runs rz when the
# host's sz begins, D runs sz to the host's rz; E opens vi on the real terminal and the terminal screen
# comes back whole; bad input: a 10,000-character command, a flood without a
# newline on the console, a program that never ends until Ctrl-C, and one that
# changes the terminal's modes and dies: the terminal comes back each time.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
home="$E2E_TMP/home"
hostdir="$E2E_TMP/hostdir"
mkdir -p "$home" "$hostdir"
printf '\r\n' > "$home/QXV.DAT"
head -c 20000 /dev/urandom > "$home/up.bin"
head -c 4567 /dev/urandom > "$hostdir/auto.bin"
head -c 300000 /dev/urandom > "$hostdir/big.bin"

fail() {
  echo "FAIL $1"
  e2e_pane
  exit 1
}
# host_line TEXT: TEXT typed to the host's shell on a fresh line (lrzsz's
# closing frames may leave bytes in its input).
host_line() {
  e2e_settle || true
  e2e_keys C-c
  e2e_settle || true
  e2e_keys "$1" Enter
}
# host_answers WORD: the host's shell prints WORD-ok, after lrzsz's leftover
# frames (which a relay can leave behind) are cancelled with CTRL-X; the typed
# line itself never matches (the quotes split it).
host_answers() {
  local try
  for try in 1 2 3 4; do
    e2e_keys C-x C-x C-x C-x C-x C-x C-x C-x
    host_line "clear; echo $1-'ok'"
    e2e_wait_for "$1-ok" 8 && return 0
  done
  return 1
}
# wait_file A B [SECONDS]: until file B exists and equals A.
wait_file() { e2e_until "${3:-10}" cmp -s "$1" "$2"; }
# wait_logged N [SECONDS]: until QX.XFL has N lines (the command has ended).
logged() { [ "$(tr -cd '\n' 2>/dev/null < "$home/QX.XFL" | wc -c)" -ge "$1" ]; }
wait_logged() { e2e_until "${2:-60}" logged "$1"; }
# ESC, read by the program before anything else is sent: each caller then
# waits for what it brings about.
esc() {
  e2e_keys Escape
  e2e_keys_read || true
}
menu_closed() { e2e_wait_gone '[SS]'; }
# Until the host's program that runs ARGS has ended.
host_done() { e2e_until "$1" e2e_not pgrep -f "$2" >/dev/null; }

e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '; stty -g > $E2E_TMP/before; clear" Enter
e2e_until 5 test -s "$E2E_TMP/before" && e2e_settle
e2e_keys "cd $home && QXHOME=$home/ $tarnwick '-pexec:cd $hostdir && PS1=\"host\$ \" exec sh -i'; stty -g > $E2E_TMP/after; echo back\"\"-\$?" Enter
e2e_wait_for 'host$' || fail "the host's prompt never appeared"

# (a) D with a pause: the host prints while ls runs; afterwards its text is
# on the terminal and the line still carries what is typed.
e2e_keys "sleep 1; echo host-during-\$((6*7))" Enter
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys D
e2e_wait_for 'MS-DOS' || fail "no MS-DOS prompt"
e2e_keys ';ls -l /' Enter
e2e_wait_for '何かキーを押して下さい.' || fail "no pause after ls"
e2e_pane | grep -qE ' usr$' || e2e_check "ls output on the terminal" "a row ending in usr" "$(e2e_pane)"
sleep 1.5  # the host's text comes meanwhile
e2e_keys x
esc
menu_closed || fail "menu stays"
e2e_wait_for 'host-during-42' || e2e_check "host text that came meanwhile" host-during-42 "$(e2e_pane)"
e2e_keys "echo still-\$((1+1))" Enter
e2e_wait_for 'still-2' || e2e_check "line still connected" still-2 "$(e2e_pane)"

# (d) the auto start: the end of sz's first frame starts rz.
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys B
e2e_wait_for 'batch>' || fail "no batch prompt"
e2e_keys 'auto "**\x18B00000000000000\r","D*rz -vvv <$QXIN >$QXOUT\r"' Enter
esc
e2e_until 5 e2e_menu_prompt || fail "the batch prompt stays"
esc
menu_closed || fail "menu stays"
host_line 'clear; sz -vv auto.bin'
wait_file "$hostdir/auto.bin" "$home/auto.bin" 40 || e2e_check "auto-started download" same different
wait_logged 1 || fail "the auto-started rz did not end"
# The auto start off again for the transfers started by hand.
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys B
e2e_wait_for 'batch>' || fail "no batch prompt"
e2e_keys 'auto ""' Enter
esc
e2e_until 5 e2e_menu_prompt || fail "the batch prompt stays"
esc
menu_closed || fail "menu stays"
# The host's sz has sent its closing frames and ended.
host_done 40 "sz -vv auto.bin" || e2e_check "the host's sz ended" ended running


# (b) zmodem up: the host runs rz, we run sz on QXIN and QXOUT.
host_line 'clear; rz -vvv'
e2e_wait_for 'rz waiting to receive' || fail "host rz did not start"
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys D
e2e_wait_for 'MS-DOS' || fail "no MS-DOS prompt"
e2e_keys '*sz -vv up.bin <$QXIN >$QXOUT' Enter
wait_file "$home/up.bin" "$hostdir/up.bin" 20 || e2e_check "uploaded file" same different
wait_logged 2 || fail "our sz did not end"
esc
menu_closed || fail "menu stays"

# (b2) zmodem down by hand with the menu shown: the host's sz -vv prints
# into the stream, rz's retries scroll its first rows off the screen, and
# the result is still read with its name and size.
host_answers before-the-download || fail "host did not answer"
host_line 'clear; sz -vv big.bin'
sleep 1
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys D
e2e_wait_for 'MS-DOS' || fail "no MS-DOS prompt"
e2e_keys '*rz -vvv <$QXIN >$QXOUT' Enter
wait_file "$hostdir/big.bin" "$home/big.bin" 60 || e2e_check "downloaded file" same different
wait_logged 3 || fail "our rz did not end"
esc
menu_closed || fail "menu stays"

xfl=$(tr -d '\r' < "$home/QX.XFL" | sed 's/ [0-9/]* [0-9:]* \[/ [/')
e2e_check "QX.XFL lines" "3" "$(printf '%s\n' "$xfl" | wc -l)"
e2e_check "QX.XFL download" 1 "$(printf '%s\n' "$xfl" | grep -cE '^BIG\.BIN +300000 z \[[0-9]:[0-9]{2}:[0-9]{2}\] +[0-9]+  \[NONAME\]$')"
e2e_check "QX.XFL upload" 1 "$(printf '%s\n' "$xfl" | grep -cE '^UP\.BIN +20000 Z \[0:00:0[0-9]\] +[0-9]+  \[NONAME\]$')"
e2e_check "QX.XFL auto" 1 "$(printf '%s\n' "$xfl" | grep -cE '^AUTO\.BIN +4567 z \[')"

# (c) E: vi on the real terminal; the terminal's screen comes back whole.
host_answers before-the-editor || fail "host did not answer"
e2e_settle
screen_before=$(e2e_pane)
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys B
e2e_wait_for 'batch>' || fail "no batch prompt"
e2e_keys 'set editot=+vi' Enter
e2e_wait_for "More ?" 2 && e2e_keys Space
e2e_until 5 e2e_batch_prompt || fail "the listing did not end"
esc
e2e_until 5 e2e_menu_prompt || fail "no menu after the batch prompt"
e2e_keys E
e2e_wait_for 'Edit' || fail "no Edit prompt"
e2e_keys 'note.txt' Enter
e2e_wait_for 'note.txt' || fail "vi did not open"
e2e_settle
e2e_keys i 'edited by vi'
e2e_wait_for 'edited by vi' || fail "vi took no text"
e2e_keys Escape
e2e_keys_read || true
e2e_settle
e2e_keys ':wq' Enter
e2e_wait_for '[SS]' || fail "no menu after vi"
esc
menu_closed || fail "menu stays"
e2e_wait_pane "$screen_before" || e2e_check "terminal screen after the editor" "$screen_before" "$(e2e_pane)"
e2e_check "the file vi wrote" "edited by vi" "$(cat "$home/note.txt" 2>/dev/null)"

# Bad input. A 10,000-character command: the prompt keeps what fits.
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys D
e2e_wait_for 'MS-DOS' || fail "no MS-DOS prompt"
e2e_keys "$(printf 'z%.0s' $(seq 10000))"
e2e_keys Enter
e2e_wait_gone 'MS-DOS <' 10 || fail "the long command's prompt stays"
e2e_wait_for '[SS]' 10 || fail "no menu after the long command"
e2e_settle
# A flood without a newline and a program that never ends, on the console
# (the msdos command), the latter ended by Ctrl-C.
e2e_keys B
e2e_wait_for 'batch>' || fail "no batch prompt"
e2e_keys "msdos \"head -c 2000000 /dev/zero | tr '\\\\\\\\0' x; echo flood-done\"" Enter
e2e_wait_for 'flood-done' 30 || e2e_check "flood on the console" flood-done "$(e2e_pane)"
# Keys typed before the program has ended are its own.
e2e_until 10 e2e_batch_prompt || fail "no batch prompt after the flood"
e2e_keys 'msdos "echo never-ending; exec sleep 1000"' Enter
e2e_wait_for 'never-ending' || fail "sleep did not start"
e2e_until 5 pgrep -x -f "sleep 1000" >/dev/null || fail "sleep is not running"
e2e_keys C-c
e2e_wait_for 'batch>' 5 || fail "Ctrl-C did not end the program"
esc
e2e_wait_for '[SS]' || fail "no menu"
# One that changes the terminal's modes and dies on the real terminal.
e2e_keys D
e2e_wait_for 'MS-DOS' || fail "no MS-DOS prompt"
e2e_keys 'stty raw -echo -isig; kill -9 $$' Enter
e2e_wait_for '[SS]' 5 || fail "no menu after the dying program"
esc
menu_closed || fail "menu stays"
e2e_keys "echo alive-\$((2+3))" Enter
e2e_wait_for 'alive-5' || e2e_check "terminal works after the dying program" alive-5 "$(e2e_pane)"

# Quit: the user's terminal modes are those of before.
esc
e2e_wait_for '[SS]' || fail "no menu"
e2e_keys Q
e2e_wait_for '終了してもいいですか' 3 && e2e_keys y
e2e_wait_for 'back-0' 10 || e2e_check "program ended" back-0 "$(e2e_pane | tail -3)"
e2e_check "terminal modes given back" "$(cat "$E2E_TMP/before")" "$(cat "$E2E_TMP/after" 2>/dev/null)"
exit $((E2E_FAILS > 0))
