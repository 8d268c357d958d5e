#!/usr/bin/env bash
# The scroll-back on the real binary, in a new home: a host sends 2,000
# numbered lines; PageUp opens the viewer in the split screen and pages
# back; the Find box finds line 1234; a line typed at the batch prompt goes
# into the history. Quit and start again: the kept lines are still in the
# viewer, and the screen and the history are as they were left.
source "$(dirname "$0")/lib/harness.bash"
program=$1
home="$E2E_TMP/home"
mkdir -p "$home"
printf '\r\n' > "$home/QXV.DAT"
# The lines come once; a second start finds the host quiet.
printf '#!/bin/sh\nif [ ! -e %s/sent ]; then touch %s/sent; seq -f "line %%g" 1 2000; fi\nexec cat\n' \
  "$E2E_TMP" "$E2E_TMP" > "$E2E_TMP/host.sh"
chmod +x "$E2E_TMP/host.sh"
run="cd $home && QXHOME=$home/ QXLINE='exec:$E2E_TMP/host.sh' $program; echo tarnwick-ended-\$?; sleep 60"

e2e_start "$run"
e2e_wait_for "line 2000" 10 || { echo "FAIL the host's lines never came"; e2e_pane; exit 1; }
e2e_check "expanded memory made at the first start, 6 pages" 98304 "$(stat -c %s "$home/TARNWICK.EMS")"
e2e_check "handle file private" 600 "$(stat -c %a "$home/TARNWICK.EMS")"

# PageUp (ROLL DOWN) opens the viewer on the newest page, again pages back.
e2e_keys PPage
e2e_wait_for "[ BOTTOM" || e2e_check "viewer open" shown "$(e2e_pane)"
e2e_check "newest page, row 19" "line 2000" "$(e2e_row 18 | sed 's/[^0-9a-z ].*//; s/ *$//')"
e2e_keys PPage
e2e_wait_row 0 "line 1963" || true
e2e_check "a page back, row 1" "line 1963" "$(e2e_row 0 | sed 's/[^0-9a-z ].*//; s/ *$//')"
e2e_check "the terminal below the window" "line 2000" "$(e2e_pane | sed -n '22,25p' | grep -o 'line 2000')"

# F: the Find box; CTRL-R searches back.
e2e_keys F
e2e_wait_for "Find" || e2e_check "Find box" shown "$(e2e_pane)"
e2e_keys "line 1234" Enter
e2e_wait_gone "Find" || e2e_check "Find box closed" closed "$(e2e_pane)"
e2e_keys C-r
e2e_wait_row 0 "line 1234" || true
e2e_check "found on the cursor row" "line 1234" "$(e2e_row 0 | sed 's/[^0-9a-z ].*//; s/ *$//')"
e2e_check "the text searched for on the status line" 1 "$(e2e_row 20 | grep -c 'line 1234')"
e2e_keys Escape
e2e_wait_gone "line 1234" || true
e2e_check "viewer closed" 0 "$(e2e_pane | grep -c 'line 1234')"

# A line typed at the batch prompt goes into the history.
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "menu" shown "$(e2e_pane | head -12)"
e2e_keys B
e2e_wait_for "batch>" || e2e_check "batch prompt" shown "$(e2e_pane)"
e2e_keys "echo kept-in-history" Enter
e2e_until 5 e2e_batch_prompt || e2e_check "echo done" "batch> again" "$(e2e_pane)"
e2e_keys Escape  # back to the menu
e2e_until 5 e2e_menu_prompt || e2e_check "back in the menu" "*" "$(e2e_pane | head -12)"
e2e_keys Escape  # back to the terminal
e2e_wait_gone "Q:uit" || e2e_check "back in the terminal" menu-gone "$(e2e_pane)"
e2e_settle
left=$(e2e_pane)
e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
e2e_wait_for "終了してもいいですか" || e2e_check "quit question" shown "$(e2e_pane | head -12)"
e2e_keys y
e2e_wait_for "tarnwick-ended-0" || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"

# Start again: the screen as it was left, the lines still in the viewer.
e2e_start "$run"
e2e_wait_for "line 1999" 10 || e2e_check "screen resumed" shown "$(e2e_pane)"
e2e_check "no EMS line over the resumed screen" 0 "$(e2e_pane | grep -c 'EMS :')"
# The rows shown when the program was left (the call's end was told below them then).
e2e_check "rows as they were left" "$(echo "$left" | grep -x 'line [0-9]*' | tail -11)" "$(e2e_pane | grep -x 'line [0-9]*' | tail -11)"
e2e_keys PPage
e2e_wait_for "[ BOTTOM" || e2e_check "viewer open after the restart" shown "$(e2e_pane)"
e2e_keys F
e2e_wait_for "Find" || true
e2e_keys "line 17" Enter
e2e_wait_gone "Find" || e2e_check "Find box closed after the restart" closed "$(e2e_pane)"
e2e_keys C-r
e2e_wait_row 0 "line 1799" || true
e2e_check "kept lines found after the restart" "line 1799" "$(e2e_row 0 | sed 's/[^0-9a-z ].*//; s/ *$//')"
e2e_keys Escape
e2e_wait_gone "[ BOTTOM" || e2e_check "viewer closed after the restart" closed "$(e2e_pane)"
e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys B
e2e_wait_for "batch>" || e2e_check "batch prompt after the restart" shown "$(e2e_pane)"
e2e_keys Up Up  # the Find box's text came last
e2e_until 5 e2e_shows_matching 'batch>.*echo kept-in-history' || true
e2e_check "history resumed" 1 "$(e2e_pane | grep -c 'batch>.*echo kept-in-history')"
[ "$E2E_FAILS" = 0 ] || e2e_pane
e2e_finish
