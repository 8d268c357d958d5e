#!/usr/bin/env bash
# Tarnwick as scripts/run starts it: the sample home on the built-in modem.
# f·1 opens the sample phone book, Return dials its first entry, 0120-0000,
# which the modem directory answers with the demo host; the entry's login
# part logs in and asks for the bulletin, whose JIS text shows as Japanese.
# Log-off ends with NO CARRIER, and the command menu quits.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(cd "$(dirname "$tarnwick")" && pwd)/tw_demo_host"
# A copy of the sample home: the call's record and the entry's stamp go there.
cp -r "$root/share" "$E2E_TMP/home"
rm -f "$E2E_TMP/home"/TARNWICK.*  # memory a demo run kept
e2e_start "QXHOME=$E2E_TMP/home/ TW_DEMO_HOST=$host TW_DEMO_PASSWORD=demo $tarnwick; echo tarnwick-ended-\$?; sleep 60"

e2e_wait_for "Tarnwick サンプル電話帳" 10 || { echo "FAIL the phone book was not read"; e2e_pane; exit 1; }
e2e_keys F1
e2e_wait_for "体験局（モデム）" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_check "the entry's comment" 1 "$(e2e_pane | grep -c 'モデムで電話する')"
e2e_keys Enter
e2e_wait_for "Dial to '体験局（モデム）', 9600 bps" || e2e_check "dialing" shown "$(e2e_pane)"
e2e_wait_for "T A R N W I C K    demo host" 10 || { echo "FAIL the banner never appeared"; e2e_pane; exit 1; }
# The login part answered both prompts and asked for the bulletin.
e2e_wait_for "-- End of bulletin --" 15 || e2e_check "bulletin" shown "$(e2e_pane)"
e2e_check "the login part chose the bulletin" 1 "$(e2e_pane | grep -c '^Command? 1')"
e2e_wait_for "【お知らせ】タルンウィック体験局へようこそ" 1 ||
  e2e_check "bulletin title decoded" "【お知らせ】タルンウィック体験局へようこそ" "$(e2e_pane | grep -F -A1 -- '-- Bulletin')"
e2e_wait_for "文字化けしたときは、受信の漢字コード（rkanji）を確かめてください。" 1 ||
  e2e_check "JIS and ASCII on one line" "shown" "$(e2e_pane)"

e2e_wait_for "Command?" || e2e_check "menu" shown "$(e2e_pane)"
e2e_keys G Enter
e2e_wait_for "NO CARRIER" || e2e_check "log-off" "NO CARRIER" "$(e2e_pane | tail -5)"

e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane | head -12)"
e2e_keys q
# The host has hung up, so no question should come; answer it if it does.
if ! e2e_wait_for "tarnwick-ended-" 2; then
  e2e_check "no quit question without a carrier" "none" "$(e2e_pane | grep -F '終了してもいいですか' || echo other)"
  e2e_keys y
fi
e2e_wait_for "tarnwick-ended-0" || e2e_check "quit from the menu" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
