#!/usr/bin/env bash
# The reports per second one lr51-sim serves to 1, 2, 4 and 8 readers at once: starts a
# service at RATE reports/s (default 20000) on a private runtime folder, runs bench_bus
# beside it (each reader's CPU time per report, and the service's, service_us) and prints
# the service's counts for each open interface. Options after the build folder go to
# bench_bus (a smoke run gives --benchmark_min_time=0.01).
#   bench/bus_readers.sh [BUILD_DIR [BENCHMARK_OPTION...]]        (default build/)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
rate=${RATE:-20000}
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lr51-bench.XXXXXX")
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
sim=""
cleanup() {
  if [[ -n "$sim" ]]; then kill -INT "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  cat "$runtime/lr51-sim.log" 2>/dev/null | grep -v ': 0 reports made' || true
  rm -rf "$runtime"
}
trap cleanup EXIT
"$build/sim/service/lr51-sim" --rate "$rate" --stats >"$runtime/lr51-sim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do grep -q '^lr51-sim: ready' "$runtime/lr51-sim.log" && break; sleep 0.1; done
LR51_SIM_PID=$sim "$build/bench/bench_bus" --benchmark_counters_tabular=true --benchmark_min_time=5 "${@:2}"
