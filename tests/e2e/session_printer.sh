#!/usr/bin/env bash
# The printer copy against real printers named by QXPRN: a command that never
# reads (the flood from the host still comes through, ESC still opens the
# menu, memory stays small, quitting ends the command at once), a full disk
# and a command that exits (one message each, the program runs on).
source "$(dirname "$0")/lib/harness.bash"
program=$1
home="$E2E_TMP/home"
mkdir -p "$home"
now_ms() { date +%s%3N; }

# A host that waits for a line, then sends the given number of lines and "host done".
cat > "$E2E_TMP/host.sh" <<'SH'
#!/bin/sh
read go
i=0
while [ "$i" -lt "$1" ]; do
  echo "printed line $i of text for the printer copy, 0123456789 abcdefghijklmnopqrstuvwxyz"
  i=$((i + 1))
  [ "$1" -lt 100 ] && sleep 0.2
done
echo "host done"
exec cat
SH
chmod +x "$E2E_TMP/host.sh"

# run_with QXPRN LINES: the program with the printer switch on, the host sending.
run_with() {
  e2e_keys "clear" Enter
  rm -f "$home"/TARNWICK.*  # each run starts afresh, without the last one's screen
  e2e_wait_gone "back-" || true
  e2e_keys "QXHOME=$home/ QXLINE='exec:$E2E_TMP/host.sh $2' QXPRN='$1' $program; echo back\"\"-\$?" Enter
  e2e_wait_for "Tarnwick version" || { echo "FAIL no banner"; e2e_pane; exit 1; }
  e2e_settle
  e2e_keys Escape
  e2e_wait_for "[SS]" || { echo "FAIL no menu"; e2e_pane; exit 1; }
  e2e_keys B
  e2e_wait_for "batch>" || { echo "FAIL no batch prompt"; e2e_pane; exit 1; }
  e2e_keys "ssw printer=on" Enter
  e2e_wait_for "More ?" 3 && e2e_keys Space  # the switches are listed (novice)
  e2e_until 5 e2e_batch_prompt || { echo "FAIL no batch prompt after ssw"; e2e_pane; exit 1; }
  e2e_keys Escape
  e2e_until 5 e2e_menu_prompt || { echo "FAIL not back in the menu"; e2e_pane; exit 1; }
  e2e_keys Escape
  e2e_wait_gone "[SS]" || { echo "FAIL the menu stays"; e2e_pane; exit 1; }
  e2e_keys "go" Enter
}

# quit_timed: Q and yes from the terminal; prints the milliseconds until the shell is back.
quit_timed() {
  e2e_keys Escape
  e2e_wait_for "[SS]" || true
  e2e_keys Q
  e2e_wait_for "[Y/N]" || true
  local t0
  t0=$(now_ms)
  e2e_keys y
  e2e_wait_for "back-" 10 || { echo "FAIL the program did not end"; e2e_pane; exit 1; }
  echo $(($(now_ms) - t0))
}

e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '" Enter

# A command that never reads: 8000 lines (about 700 KB) come through all the same.
marker="tw-e2e-printer-$$"
run_with "|sleep 100; : $marker" 8000
e2e_wait_for "host done" 30 || e2e_check "flood through a stuck printer" "host done" "$(e2e_pane | tail -3)"
pid=$(pgrep -P "$(e2e_pid)" -f tarnwick | head -1)
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
[ "$hwm" -lt 65536 ] || e2e_check "peak memory below 64 MB" "< 65536 kB" "$hwm kB"
# A program held up by the printer would wait for the command's 100 seconds;
# the bounds are far from that and far above what a loaded machine takes
# (the times are printed; the benchmarks measure them).
t0=$(now_ms)
e2e_keys Escape
e2e_wait_for "[SS]" 5 || e2e_check "ESC opens the menu within 5 s" shown "$(e2e_pane | head -12)"
esc_ms=$(($(now_ms) - t0))
e2e_keys Escape
e2e_wait_gone "[SS]" || e2e_check "menu closed" closed "$(e2e_pane | head -12)"
quit_ms=$(quit_timed)
[ "$quit_ms" -lt 10000 ] || e2e_check "quit within 10 s" "< 10000 ms" "$quit_ms ms"
e2e_until 5 e2e_not pgrep -f "$marker" >/dev/null || e2e_check "printer command ended" ended "still running"
echo "stuck printer: peak memory $hwm kB, ESC to menu $esc_ms ms, quit $quit_ms ms"

# A full disk and a command that exits at once: one message, the host still shown.
for target in /dev/full "|true"; do
  case $target in
    /dev/full) message="printer /dev/full: No space left on device; printer copy off" ;;
    *) message="printer command \"true\" ended (exit status 0); printer copy off" ;;
  esac
  run_with "$target" 5
  e2e_wait_for "host done" 10 || e2e_check "host through a failed printer ($target)" "host done" "$(e2e_pane | tail -3)"
  e2e_check "one message ($target)" 1 "$(e2e_pane | grep -cF "$message")"
  echo "quit with $target: $(quit_timed) ms"
  done
e2e_finish
