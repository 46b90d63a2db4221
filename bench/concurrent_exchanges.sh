#!/usr/bin/env bash
# Crossed answers between two programs on one instrument. lr51-sim serves an instrument
# that refuses the start-up stage command; `lr51 info --json` runs in a loop while
# `lr51 stage 3 --startup` is run COUNT times beside it (default 1000). Every stage run
# must fail with the refusal; a success is a refusal read from another program's answer.
# Every info must show the instrument's serial number; another one (00000000) is a
# configuration read from another program's answer.
#   bench/concurrent_exchanges.sh [BUILD_DIR [COUNT]]        (default build/, 1000)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
count=${2:-1000}
lr51=$build/cli/lr51
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lr51-bench.XXXXXX")
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
sim="" loop=""
cleanup() {
  touch "$runtime/stop"
  if [[ -n "$loop" ]]; then wait "$loop" 2>/dev/null || true; fi
  if [[ -n "$sim" ]]; then kill -INT "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT
"$build/sim/service/lr51-sim" --refuse-startup --serial 0001A2B3 >"$runtime/lr51-sim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do grep -q '^lr51-sim: ready' "$runtime/lr51-sim.log" && break; sleep 0.1; done

# The info loop counts its runs and those whose configuration was not the instrument's.
(
  runs=0 crossed=0
  while [[ ! -e "$runtime/stop" ]]; do
    "$lr51" info --json >"$runtime/info.json" 2>/dev/null || true
    runs=$((runs + 1))
    grep -q '"serialNumber": "0001A2B3"' "$runtime/info.json" || crossed=$((crossed + 1))
  done
  echo "$runs $crossed" >"$runtime/info.counts"
) &
loop=$!

began=$SECONDS
accepted=0 refused=0 other=0
for ((i = 0; i < count; i++)); do
  status=0
  "$lr51" stage 3 --startup >/dev/null 2>"$runtime/stage.err" || status=$?
  if ((status == 0)); then
    accepted=$((accepted + 1))
  elif grep -q "Can not set amplification as startup value" "$runtime/stage.err"; then
    refused=$((refused + 1))
  else
    other=$((other + 1))
    echo "stage run $i: status $status: $(cat "$runtime/stage.err")"
  fi
done
touch "$runtime/stop"
wait "$loop"
loop=""
read -r runs crossed <"$runtime/info.counts"
echo "lr51 stage 3 --startup against a refusing instrument, $count runs ($((SECONDS - began)) s):"
echo "  refused $refused, reported as accepted $accepted (crossed), failed otherwise $other"
echo "lr51 info --json beside it: $runs runs, $crossed without the instrument's serial number"
((accepted == 0 && other == 0 && crossed == 0))
