#!/usr/bin/env bash
# scripts/run as a user starts it: the demo call goes through a home of its
# own under build/, so the sample files in share/ stay as they are (git
# status shows nothing new, changed or ignored there) and the call's stamp
# and record land in build/demo/tarnwick/. Runs only for the build tree
# scripts/run uses (build/), which is up to date when the tests run.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(cd "$(dirname "$tarnwick")" && pwd)" != "$root/build" ]; then
  echo "ok (skipped: scripts/run uses $root/build, not $(dirname "$tarnwick"))"
  exit 0
fi
if [ ${#root} -gt 43 ]; then
  echo "ok (skipped: the checkout is too deep for the demo home under build/)"
  exit 0
fi
command -v git >/dev/null && git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "ok (skipped: not a git checkout)"; exit 0; }
before=$(git -C "$root" status --porcelain --ignored -- share)
home="$root/build/demo/tarnwick"
# The screen an earlier demo kept would show the host's menu before this
# call reaches it: the demo starts without the memory of earlier runs.
rm -f "$home"/TARNWICK.*

e2e_start "env -u QXHOME -u XDG_DATA_HOME -u QXLINE $root/scripts/run; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "電話   自動" 60 || { echo "FAIL scripts/run did not start the program"; e2e_pane; exit 1; }
e2e_settle
e2e_keys F1
e2e_wait_for "体験局（モデム）" 5 || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_keys Enter
e2e_wait_for "Command?" 20 || { echo "FAIL the demo host's menu never came"; e2e_pane; exit 1; }
sleep 4  # longer than a blip, which leaves no record
e2e_keys G Enter
e2e_wait_for "access time : " 30 || e2e_check "call ended" "access time" "$(e2e_pane | tail -8)"
e2e_keys Escape
e2e_wait_for "Q:uit" && e2e_keys q
e2e_wait_for "tarnwick-ended-" 3 || e2e_keys y
e2e_wait_for "tarnwick-ended-0" || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"

e2e_check "share/ as it was" "$before" "$(git -C "$root" status --porcelain --ignored -- share)"
e2e_check "the call's stamp in the demo home" 1 \
  "$(iconv -f CP932 -t UTF-8 "$home/QXV.DAT" | grep -c "^;モデムで電話する .* $(date +%Y/%_m/%_d) ")"
[ -f "$home/QX.REC" ] || e2e_check "the call's record in the demo home" present missing
e2e_finish
