#!/usr/bin/env bash
# A real UTF-8 login shell: /bin/login on the exec: line's pseudo-terminal
# for a throwaway user whose shell runs with LANG=C.UTF-8, and Tarnwick with
# `set kanji=utf8` in its phone book's start-up section. Japanese text and
# box drawing the host prints show as they are; Japanese typed into the pane
# reaches the host as UTF-8 (the host's od shows its bytes).
source "$(dirname "$0")/lib/harness.bash"
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || [ ! -x /bin/login ]; then
  echo "skipped: needs root, useradd and /bin/login"
  exit 0
fi

user="twu8$$"
pass=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
useradd -m -s /bin/bash "$user"
trap 'userdel -r "$user" >/dev/null 2>&1 || true; e2e_cleanup' EXIT
echo "$user:$pass" | chpasswd
printf 'export LANG=C.UTF-8 LC_ALL=C.UTF-8\nPS1="u8\\$ "\n' >>"/home/$user/.bashrc"
printf '[ -f ~/.bashrc ] && . ~/.bashrc\n' >"/home/$user/.bash_profile"

# Whether the throwaway user runs a program named NAME.
host_runs() { pgrep -u "$user" -x "$1" >/dev/null; }

home="$E2E_TMP/home"
mkdir -p "$home"
# The sample phone book with the start-up section's code changed to UTF8.
sed '0,/^set kanji=jis/s//set kanji=utf8/' "$root/share/QXV.DAT" >"$home/QXV.DAT"
e2e_start "QXHOME=$home/ QXLINE='exec:/bin/login' $program"
e2e_wait_for "login:" 10 || { echo "FAIL no login prompt"; e2e_pane; exit 1; }
e2e_keys "$user" Enter
e2e_wait_for "Password:" 10 || { echo "FAIL no password prompt"; e2e_pane; exit 1; }
e2e_keys "$pass" Enter
e2e_wait_for 'u8$' 20 || { echo "FAIL no shell prompt"; e2e_pane | tail -8; exit 1; }

e2e_keys "locale charmap" Enter
e2e_wait_for "UTF-8" 5 || e2e_check "the host speaks UTF-8" "UTF-8" "$(e2e_pane | tail -4)"

# Kanji, kana, half-width katakana and box drawing from the host.
e2e_keys "printf '\\344\\274\\232\\345\\240\\264\\343\\201\\247\\343\\201\\231 \\357\\275\\266\\357\\276\\205 " \
  "\\342\\224\\214\\342\\224\\200\\342\\224\\220\\n\\342\\224\\224\\342\\224\\200\\342\\224\\230\\n'" Enter
e2e_wait_for "会場です" 5 || e2e_check "Japanese from the host" "会場です ｶﾅ ┌─┐" "$(e2e_pane | tail -6)"
# The box row's lines are drawn as the PC-9801 draws them (a line carries
# on into the cell beside a corner), so only their shape is checked.
e2e_check "Japanese and box drawing shown" "yes" \
  "$(e2e_pane | grep -A1 '^会場です' | sed 's/ *$//' | paste -sd'|' |
    grep -qE '^会場です ｶﾅ ┌─+┐\|└─+┘$' && echo yes || e2e_pane | grep -A1 '^会場です')"
e2e_check "no geta marks" "" "$(e2e_pane | grep -F '〓' || true)"

# Typed Japanese arrives as UTF-8.
e2e_keys "head -c 9 | od -An -tx1" Enter
e2e_until 5 host_runs head || e2e_check "the host's head started" yes no
e2e_keys "日本語" Enter
e2e_wait_for "e6 97 a5" 5 || e2e_check "typed Japanese as UTF-8" "e6 97 a5 e6 9c ac e8 aa 9e" "$(e2e_pane | tail -4)"
e2e_check "the host's bytes" "e6 97 a5 e6 9c ac e8 aa 9e" \
  "$(e2e_pane | grep -F 'e6 97 a5' | head -1 | sed 's/^ *//; s/ *$//')"
e2e_check "the typed text echoed" "日本語" "$(e2e_pane | grep -x '日本語 *' | head -1 | sed 's/ *$//')"

e2e_keys "exit" Enter
e2e_finish
