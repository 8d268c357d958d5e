#!/usr/bin/env bash
# A real login driven by a batch: /bin/login on the exec: line's
# pseudo-terminal and a throwaway user made for the test. The menu's C key
# calls the generic login section of share/QX.BCH, whose case answers
# "login:" with the user name and "Password:" with the password taken from
# the environment; the logged-in user's shell prompt appears, and the
# password is never shown.
source "$(dirname "$0")/lib/harness.bash"
program=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || [ ! -x /bin/login ]; then
  echo "skipped: needs root, useradd and /bin/login"
  exit 0
fi

user="twe2e$$"
# The password exists only in this test's environment (never in a file).
QXPASS=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
export QXPASS
useradd -m -s /bin/bash "$user"
trap 'userdel -r "$user" >/dev/null 2>&1 || true; e2e_cleanup' EXIT
echo "$user:$QXPASS" | chpasswd

home="$E2E_TMP/home"
mkdir -p "$home"
cp "$root/share/QX.BCH" "$home/"
# login starts when the test says so: the batch must be waiting before the
# first prompt comes, as when a phone-book entry's login part runs.
go="$E2E_TMP/go"
host="while [ ! -e $go ]; do sleep 0.1; done; exec /bin/login"
e2e_start "QXHOME=$home/ QXLINE='exec:$host' $program; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "電話" 10 || { echo "FAIL the terminal never came up"; e2e_pane; exit 1; }

e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane | head -12)"
e2e_keys C
e2e_wait_for "Call" || e2e_check "call prompt" shown "$(e2e_pane)"
e2e_keys "login $user" Enter
e2e_wait_for "[login" 5 || e2e_check "batch running" "[login" "$(e2e_row 0)"
touch "$go"

prompt="$user@$(hostname):~\$"
e2e_wait_for "$prompt" 30 || e2e_check "shell prompt" "$prompt" "$(e2e_pane | tail -8)"
e2e_check "password not shown" "" "$(e2e_pane | grep -F -- "$QXPASS" || true)"

# The shell is the user's own.
e2e_keys "echo logged-in-as-\$(whoami)" Enter
e2e_wait_for "logged-in-as-$user" 5 || e2e_check "whoami" "logged-in-as-$user" "$(e2e_pane | tail -5)"

e2e_keys "exit" Enter
e2e_wait_for "the host program ended" 10 || true
e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
if ! e2e_wait_for "tarnwick-ended-" 3; then
  e2e_keys y
fi
e2e_wait_for "tarnwick-ended-0" 5 || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
