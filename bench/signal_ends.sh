#!/bin/bash
# How long `timeout -s SIG 5 lr51 ...` takes in each phase of a command, for SIGTERM,
# SIGINT and SIGHUP: a run, standard input that brings nothing, the instrument's lock
# held by another program (signalled after 0.5 s: the wait for it lasts 1 s), a picture
# being drawn (after 2 s: drawing 2M lines takes some 3 s), the wait for Enter of lr51 dark. Each line: the phase, the signal, lr51's
# status and the wall time (the bound: 1 s after the signal). A program that ignores the
# signal is killed 3 s later (status 137).
#
# usage: bench/signal_ends.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: signal_ends.sh BUILD_DIR}" && pwd)
lr51=$build/cli/lr51
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
sim=""
cleanup() {
  [[ -n "$sim" ]] && kill -INT "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$build/sim/service/lr51-sim" --rate 4000 >"$work/sim.out" 2>&1 &
sim=$!
until grep -q ready "$work/sim.out" 2>/dev/null; do sleep 0.05; done
python3 -c "
import sys
w = sys.stdout.write
w('utc_time,elapsed_s,index,stage,value,saturated\n')
for i in range(2000000):
    w('2025-03-07T13:05:09.042Z,%d.%06d,%d,2,%d,0\n' % (i // 8000, (i % 8000) * 125, i, 1000 + i % 700))
" >"$work/big.csv"
mkfifo "$work/never"
sleep 600 >"$work/never" &  # a writer that never writes
holder=$!
lock=$XDG_RUNTIME_DIR/lumenrider51/instrument-FFFF0001.lock

phase() {  # name signal after command...: the signal `after` seconds, SIGKILL 3 s later
  local name=$1 signal=$2 after=$3
  shift 3
  local start end status
  start=$(date +%s.%N)
  timeout --preserve-status -k 3 -s "$signal" "$after" "$@" </dev/null >/dev/null 2>&1
  status=$?
  end=$(date +%s.%N)
  printf '%-34s %-5s status %3d  %.2f s\n' "$name" "$signal" "$status" "$(echo "$end - $start" | bc)"
}
for signal in TERM INT HUP; do
  rm -f "$work/run.csv" "$work/big.png" "$work/out.csv"
  phase "log --samples 10^8 -o (a run)" $signal 5 "$lr51" log --samples 100000000 -o "$work/run.csv"
  phase "convert - (stdin brings nothing)" $signal 5 sh -c "exec \"$lr51\" convert - -o \"$work/out.csv\" <\"$work/never\""
  flock "$lock" sleep 1 &
  sleep 0.1
  phase "stage 3 --startup (lock held)" $signal 0.5 "$lr51" stage 3 --startup
  wait $!
  phase "plot of 2M lines (drawing)" $signal 2 "$lr51" plot "$work/big.csv" -o "$work/big.png"
  phase "dark (waiting for Enter)" $signal 5 sh -c "exec \"$lr51\" dark <\"$work/never\""
done
kill "$holder" 2>/dev/null
echo "temporary files left: $(find "$work" -name '.lr51-*' | wc -l)"
