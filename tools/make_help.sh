#!/bin/sh
# Builds the help files of share/ (Shift-JIS, CR LF) from their UTF-8 sources:
# QXV.HLP (Japanese) and QXVEN.HLP (English).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
for name in QXV.HLP QXVEN.HLP; do
  iconv -f UTF-8 -t CP932 "$root/tools/help/$name.utf8" | sed 's/$/\r/' >"$root/share/$name.tmp"
  mv "$root/share/$name.tmp" "$root/share/$name"
done
