#!/usr/bin/env bash
# Ten zmodem uploads and ten downloads with lrzsz through QXIN and QXOUT on a
# tcp: line, each checked and none allowed to hang (bench/relay_transfers.sh
# with fewer rounds; the long loop is the benchmark's).
set -euo pipefail
exec "$(dirname "$0")/../../bench/relay_transfers.sh" "$(dirname "$(realpath "$1")")" 10
