#!/usr/bin/env bash
# The running program on a data folder: its resident memory once started, and
# how long `kvarnel -wd DIR -exit` takes until the running copy is gone.
#   bench/running_copy.sh build/kvarnel DIR [seconds to wait for the start]
# DIR is used in place: copy a data folder first (bench_datafile --write-file
# DIR N makes one).  The program runs under the offscreen platform with its
# own temporary home, so no desktop and no settings of the user are touched.
set -euo pipefail
kv=$(realpath "$1")
dir=$2
wait_s=${3:-5}
HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen
trap 'rm -rf "$HOME" "$XDG_RUNTIME_DIR"' EXIT

"$kv" -wd "$dir" 2>/dev/null &
pid=$!
sleep "$wait_s"
file_kib=$(( $(stat -c %s "$dir/Zt.zt") / 1024 ))
rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
hwm_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
awk -v f="$file_kib" -v r="$rss_kib" -v h="$hwm_kib" 'BEGIN {
  printf "file %.1f MB, resident %.1f MB (%.2fx the file), peak %.1f MB (%.2fx)\n",
         f / 1024, r / 1024, r / f, h / 1024, h / f }'
# The request returns once the running copy has saved; the copy is gone
# when its process has ended.
/usr/bin/time -f "exit: %e s until the running copy is gone" \
  bash -c "\"$kv\" -wd \"$dir\" -exit 2>/dev/null; while kill -0 $pid 2>/dev/null; do sleep 0.005; done"
