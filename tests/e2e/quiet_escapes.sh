#!/usr/bin/env bash
# Today's shell and editor on an exec: line with the sample phone book, whose
# start-up section turns quietesc ON: bash's prompt (which sends ESC[?2004h
# each time) stands at the left edge with no escape text, and vi run with
# TERM=xterm leaves no escape text on the screen and gives the shell's screen
# back when it ends.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
home="$E2E_TMP/home"
mkdir -p "$home" "$E2E_TMP/user"
cp "$root/share/QXV.DAT" "$home/"
printf 'first line of the file\nsecond line\n' > "$E2E_TMP/file.txt"

# The host: bash as a user without start-up files has it, TERM and the size
# as the exec: line gives them; no history file, which it would write into
# the test's directory as it ends.
cat >"$E2E_TMP/host.sh" <<SH
#!/bin/sh
exec env -i HOME=$E2E_TMP/user HISTFILE= PATH=/usr/bin:/bin TERM="\$TERM" LINES="\$LINES" COLUMNS="\$COLUMNS" \
  PS1='host\$ ' bash --norc -i
SH
chmod +x "$E2E_TMP/host.sh"
e2e_start "cd $home && QXHOME=$home $tarnwick -pexec:$E2E_TMP/host.sh"
e2e_wait_for 'host$' 10 || { echo "FAIL the host's prompt never appeared"; e2e_pane; exit 1; }

e2e_keys "bind -v | grep -q 'bracketed-paste on' && echo paste-mode-\$((6 * 7))" Enter
e2e_wait_for "paste-mode-42" 5 ||
  e2e_check "bash sends ESC[?2004h at its prompts" "paste-mode-42" "$(e2e_pane | tail -4)"
e2e_keys "echo before-vi" Enter
e2e_wait_for "before-vi" 5 || e2e_check "shell answer" "before-vi" "$(e2e_pane)"
e2e_check "no escape text from bash" "" "$(e2e_pane | grep -F 'ESC' || true)"
e2e_check "prompt at the left edge" "host\$ echo before-vi" \
  "$(e2e_pane | grep -F 'echo before-vi' | head -1 | sed 's/ *$//')"
# The shell's screen up to the prompt the editor is started from.
shell_rows=$(e2e_pane | head -24 | grep -v '^ *$' | sed '$d')

e2e_keys "TERM=xterm vi $E2E_TMP/file.txt" Enter
e2e_wait_for "second line" 10 || { echo "FAIL vi never showed the file"; e2e_pane; exit 1; }
e2e_settle  # vi's answers to its own questions (cursor reports, colours) come and go
e2e_check "vi's screen without escape text" "" "$(e2e_pane | grep -F 'ESC' || true)"
e2e_check "vi's file at the top" "first line of the file" "$(e2e_row 0 | sed 's/ *$//')"
e2e_keys Escape ":q!" Enter
e2e_wait_for "before-vi" 5 || e2e_check "shell screen back" "before-vi" "$(e2e_pane)"
e2e_wait_for "file.txt" 5 || true
e2e_settle
e2e_check "the shell's screen given back" "$shell_rows" \
  "$(e2e_pane | head -24 | grep -v '^ *$' | head -n "$(printf '%s\n' "$shell_rows" | wc -l)")"
e2e_check "vi's screen gone" "" "$(e2e_pane | grep -F 'first line of the file' || true)"
e2e_check "no escape text after vi" "" "$(e2e_pane | grep -F 'ESC' || true)"

e2e_finish
