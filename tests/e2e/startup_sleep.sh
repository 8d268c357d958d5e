#!/usr/bin/env bash
# The -t sleep on a real terminal: the sleep line is rewritten in place, a key
# ends the program at once with "Good bye..", exit code 0, and the user's
# terminal modes are as they were.
source "$(dirname "$0")/lib/harness.bash"
program=$1
home="$E2E_TMP/home"
mkdir -p "$home"
cp "$(dirname "$0")/../../share/QXV.DAT" "$home/"  # the sleep checks BBS-IDs against a phone book
e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '; stty -g > $E2E_TMP/before; clear" Enter
e2e_until 5 test -s "$E2E_TMP/before" && e2e_settle
# A wanted time two hours ahead of Japan time, so the sleep cannot end by itself.
wanted=$(TZ=JST-9 date -d '+2 hours' +%H:%M)
e2e_keys "TZ=JST-9 QXHOME=$home/ $program -t$wanted; echo back-\$?; stty -g > $E2E_TMP/after" Enter
e2e_wait_for "Zzz.. I'm sleeping (until $wanted)" || { echo "FAIL no sleep line"; e2e_pane; exit 1; }
sleep 1.2
e2e_check "one sleep line" 1 "$(e2e_pane | grep -c "I'm sleeping")"
e2e_keys x
e2e_wait_for "back-0" || e2e_check "key ends the sleep" back-0 "$(e2e_pane)"
e2e_check "good bye on a line of its own" 1 "$(e2e_pane | grep -c '^Good bye\.\. *$')"
e2e_until 5 test -s "$E2E_TMP/after" || true
e2e_check "terminal modes restored" "$(cat "$E2E_TMP/before")" "$(cat "$E2E_TMP/after" 2>/dev/null)"
e2e_finish
