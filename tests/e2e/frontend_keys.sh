#!/usr/bin/env bash
# Keys through the real decoder: function keys with SHIFT and CTRL, vf keys,
# the editing keys, the keypad in application mode, ESC alone, Alt as NFER,
# UTF-8 text arriving as Shift-JIS.
source "$(dirname "$0")/lib/harness.bash"
check_tool="$(dirname "$1")/tw_frontend_check"
e2e_start "$check_tool"
e2e_wait_for "keys:" || { echo "FAIL the test screen never appeared"; exit 1; }

log() { e2e_pane | sed -n '17,18p' | tr -d '\n' | sed 's/^keys: *//; s/ *$//'; }
# press KEYS... EXPECTED: the log grows by exactly EXPECTED.
# (The log must have grown by as much, then stayed so, which also shows
# that no more came.)
logged_at_least() { local now; now=$(log); [ "${#now}" -ge "$1" ]; }
press() {
  local want=${!#} before after
  before=$(log)
  e2e_keys "${@:1:$#-1}"
  e2e_until 5 logged_at_least $((${#before} + ${#want})) || true
  e2e_settle || true
  after=$(log)
  e2e_check "keys $*" "$want" "${after#"$before"}"
}

press F1 "[f1]"
press S-F1 "S[SsSfS1S]"
press C-F2 "C[CcCfC2C]"
press F10 "[f10]"
press F11 "[vf1]"
press F12 "[vf2]"
press NPage "[rup]"
press PPage "[rdn]"
press IC "[ins]"
press DC "[del]"
press Up Left Right Down "[up][lt][rt][dn]"
press Home End "[hom][hlp]"
press a Z 5 "aZ5"
press KP5 KP0 KP* KP- "k5k0k*k-"
press Escape "<1B>"
press M-x "Ax"
press C-a "C<01>"
press BSpace "<08>"
press Enter "<0D>"
press "漢ｱ" "<8A><BF><B1>"
press "😀" ""
e2e_keys C-q
e2e_wait_dead || true
e2e_check "CTRL-Q ends the program" "1" "$(tm display -p -t e2e '#{pane_dead}')"
e2e_finish
