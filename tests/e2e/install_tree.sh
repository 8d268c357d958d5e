#!/usr/bin/env bash
# The installed program on its own: installed into a scratch prefix (and
# packaged as a .deb, unpacked with dpkg-deb -x), started from another
# directory with an empty HOME and no QXHOME, it makes its home in the XDG
# place from the installed sample home, finds the phone book and the help,
# and dials the demo entry through the installed demo host to its menu. The
# package declares every library its programs link.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
build=$(cd "$(dirname "$tarnwick")" && pwd)

# try_tree NAME BIN: the first start of BIN (bin/tarnwick of a tree).
try_tree() {
  local name=$1 bin=$2 user="$E2E_TMP/$1-user" elsewhere="$E2E_TMP/$1-elsewhere"
  local home="$user/.local/share/tarnwick"
  mkdir -p "$user" "$elsewhere"
  e2e_start "cd $elsewhere && env -u QXHOME -u XDG_DATA_HOME -u TW_DEMO_HOST -u TW_DEMO_PASSWORD -u QXLINE HOME=$user $bin; echo tarnwick-ended-\$?; sleep 60"
  e2e_wait_for "Tarnwick サンプル電話帳" 10 || { echo "FAIL $name: the phone book was not read"; e2e_pane; return 1; }
  # The note may wrap at the right edge: the rows are read as one.
  e2e_check "$name: the home made is said" 1 "$(e2e_pane | tr -d '\n' | grep -c "ホームディレクトリ $home/ を作りました")"
  local f
  for f in QXV.DAT QX.BCH QXV.HLP QXVEN.HLP QXMODEM.DIR QX.FEE qx.cal; do
    [ -f "$home/$f" ] || e2e_check "$name: $f in the home made" present missing
  done
  e2e_check "$name: the home is the user's alone" 700 "$(stat -c %a "$home")"
  # The help key (End is the PC-9801's HELP) shows the installed help.
  e2e_keys End
  e2e_wait_for "Tarnwick ヘルプ" 5 || e2e_check "$name: help" shown "$(e2e_pane)"
  e2e_keys Escape
  e2e_wait_gone "Tarnwick ヘルプ" || e2e_check "$name: help closed" closed "$(e2e_pane)"
  e2e_keys F1
  e2e_wait_for "体験局（モデム）" || { echo "FAIL $name: f.1 showed no phone book"; e2e_pane; return 1; }
  e2e_keys Enter
  e2e_wait_for "T A R N W I C K    demo host" 15 || { echo "FAIL $name: the demo host never answered"; e2e_pane; return 1; }
  e2e_wait_for "Command?" 15 || e2e_check "$name: the host's menu" shown "$(e2e_pane)"
  e2e_keys G Enter
  e2e_wait_for "NO CARRIER" || e2e_check "$name: log-off" "NO CARRIER" "$(e2e_pane | tail -5)"
  e2e_keys Escape
  e2e_wait_for "Q:uit" || e2e_check "$name: command menu" shown "$(e2e_pane | head -12)"
  e2e_keys q
  e2e_wait_for "tarnwick-ended-" 3 || e2e_keys y
  e2e_wait_for "tarnwick-ended-0" || e2e_check "$name: quit" "exit 0" "$(e2e_pane | tail -3)"
  e2e_check "$name: nothing written where it was started" "" "$(ls -A "$elsewhere")"
  e2e_check "$name: the installed demo host in the home's modem directory" 1 \
    "$(grep -c "$(dirname "$(dirname "$bin")")/libexec/tarnwick/tw_demo_host" "$home/QXMODEM.DIR")"
  # A second start says nothing of a home.
  e2e_start "cd $elsewhere && env -u QXHOME -u XDG_DATA_HOME HOME=$user $bin; echo tarnwick-ended-\$?; sleep 60"
  # The screen of the first run comes back; the function-key labels say it started.
  e2e_wait_for "電話   自動" 10 || e2e_check "$name: second start" shown "$(e2e_pane)"
  e2e_settle  # a note of a home made would come with the start's screen
  e2e_check "$name: the home is made once" 0 "$(e2e_pane | tr -d '\n' | grep -c 'を作りました')"
  e2e_keys Escape
  e2e_wait_for "Q:uit" && e2e_keys q
  e2e_wait_for "tarnwick-ended-0" || e2e_check "$name: second quit" "exit 0" "$(e2e_pane | tail -3)"
}

prefix="$E2E_TMP/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL cmake --install"; exit 1; }
try_tree installed "$prefix/bin/tarnwick" || E2E_FAILS=$((E2E_FAILS + 1))

# The Debian package of the same tree.
(cd "$E2E_TMP" && cpack --config "$build/CPackConfig.cmake" -B "$E2E_TMP/pkg" >"$E2E_TMP/cpack.log" 2>&1) ||
  { echo "FAIL cpack"; cat "$E2E_TMP/cpack.log"; exit 1; }
deb=$(ls "$E2E_TMP"/pkg/tarnwick_*.deb)
dpkg-deb -x "$deb" "$E2E_TMP/root"
for f in usr/bin/tarnwick usr/bin/qxdial usr/libexec/tarnwick/tw_demo_host usr/libexec/tarnwick/tw_modem \
         usr/share/tarnwick/QXV.DAT usr/share/man/man1/tarnwick.1; do
  [ -e "$E2E_TMP/root/$f" ] || e2e_check "package holds $f" present missing
done
e2e_check "the package's page names its places" 1 "$(grep -c '^\.IR /usr/share/tarnwick/ ,' "$E2E_TMP/root/usr/share/man/man1/tarnwick.1")"
try_tree package "$E2E_TMP/root/usr/bin/tarnwick" || E2E_FAILS=$((E2E_FAILS + 1))

# Every shared library the package's programs link comes from a package it depends on.
depends=$(dpkg-deb -f "$deb" Depends)
for prog in usr/bin/tarnwick usr/libexec/tarnwick/tw_demo_host usr/libexec/tarnwick/tw_modem; do
  for lib in $(ldd "$E2E_TMP/root/$prog" | awk '/=> \// { print $3 } /^\t\/.*ld-linux/ { print $1 }'); do
    # dpkg knows a library by the path its package put it at (/lib or /usr/lib).
    pkg=$({ dpkg -S "$lib" || dpkg -S "$(readlink -f "$lib")"; } 2>/dev/null | head -1 | cut -d: -f1 || true)
    [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] ||
      e2e_check "$prog: $lib (${pkg:-no package}) declared in Depends: $depends" declared missing
  done
done
e2e_finish
