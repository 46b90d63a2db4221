#!/usr/bin/env bash
# What one report costs through the virtual bus at RATE reports/s (default 8000), in the
# reader and in the service, measured two ways on a private runtime folder:
#  1. perf stat of `lr51 log --samples SAMPLES` (default 80000) and of the lr51-sim that
#     serves it: CPU time, system calls and context switches per report, for each;
#  2. bench_bus_cost in one run: the CPU time per report of a reader and of the service
#     beside one read(2) of 64 bytes from a pipe, and beside one wake-up at the same rate
#     (a thread blocked in read(2) of 64 bytes from a pipe that a thread sleeping until
#     each report is due writes: the least a reader of hidraw and whoever sends to it pay
#     for a report each), and their ratios to those.
# perf is optional (without it the first measure is left out).
#   bench/bus_cost.sh [BUILD_DIR [BENCHMARK_OPTION...]]      (default build/)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rate=${RATE:-8000}
samples=${SAMPLES:-80000}
sim="$build/sim/service/lr51-sim"
lr51="$build/cli/lr51"
work=$(mktemp -d "${TMPDIR:-/tmp}/lr51-bench.XXXXXX")
chmod 0700 "$work"
export XDG_RUNTIME_DIR=$work
simpid=""
stop_sim() {
  if [[ -n "$simpid" ]]; then kill -INT "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; fi
  simpid=""
}
trap 'stop_sim; rm -rf "$work"' EXIT
wait_ready() {
  for _ in $(seq 100); do grep -q '^lr51-sim: ready' "$1" && return 0; sleep 0.1; done
  cat "$1" >&2
  return 1
}

events=task-clock,context-switches,raw_syscalls:sys_enter
if command -v perf >/dev/null && perf stat -e "$events" true >/dev/null 2>&1; then
  # The service runs under perf for as long as it serves the one run, so every thread it
  # starts is counted.
  perf stat -x, -e "$events" -o "$work/sim.perf" "$sim" --rate "$rate" --stats >"$work/sim.log" 2>&1 &
  perfpid=$!
  wait_ready "$work/sim.log"
  simpid=$(pgrep -P "$perfpid" -x lr51-sim)
  perf stat -x, -e "$events" -o "$work/lr51.perf" "$lr51" log --samples "$samples" -o "$work/log.csv"
  kill -INT "$simpid"
  wait "$perfpid" || true
  simpid=""
  lines=$(($(wc -l <"$work/log.csv") - 1))
  taken=$(sed -n 's/^lr51-sim: .*MI_00: [0-9]* reports made, .*, \([0-9]*\) read (.*$/\1/p' "$work/sim.log" | sort -n | tail -1)
  echo "perf stat, $samples reports at $rate/s: lr51 wrote $lines lines and read $taken (as lr51-sim counted)"
  awk -F, -v n="$lines" '
    FNR == 1 { who = (FILENAME ~ /lr51.perf$/) ? "lr51 log" : "lr51-sim" }
    $3 == "task-clock" { cpu[who] = $1 }  # milliseconds
    $3 == "context-switches" { cs[who] = $1 }
    $3 == "raw_syscalls:sys_enter" { sc[who] = $1 }
    END {
      printf "%-10s %14s %18s %22s\n", "", "CPU us/report", "syscalls/report", "context switches/report"
      for (w in cpu) printf "%-10s %14.2f %18.2f %22.3f\n", w, 1000 * cpu[w] / n, sc[w] / n, cs[w] / n
    }' "$work/lr51.perf" "$work/sim.perf"
  echo
else
  echo "(perf is missing or may not count here: no perf stat)"
fi

"$sim" --rate "$rate" >"$work/sim2.log" 2>&1 &
simpid=$!
wait_ready "$work/sim2.log"
LR51_SIM_PID=$simpid LR51_RATE=$rate "$build/bench/bench_bus_cost" --benchmark_min_time=10 \
  --benchmark_out="$work/cost.json" --benchmark_out_format=json "${@:2}"
stop_sim
python3 - "$work/cost.json" "$rate" <<'EOF'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
def us(b, key):
    return b[key] * scale[b["time_unit"]]
pipe = us(runs["BM_PipeRead64"], "cpu_time")
bus = runs["BM_BusReport"]
reader = us(bus, "cpu_time")
print("\nat %s reports/s, one run: read(2) of 64 bytes from a pipe %.3f us" % (sys.argv[2], pipe))
print("reader  %.2f us per report = %.1f pipe reads" % (reader, reader / pipe))
if "service_us" in bus:
    print("service %.2f us per report = %.1f pipe reads" % (bus["service_us"], bus["service_us"] / pipe))
print("failed reads: %d" % bus["failed"])
if "BM_WakeUp64" in runs:
    wake = runs["BM_WakeUp64"]
    reader_wake, writer_wake = us(wake, "cpu_time"), wake["writer_us"]
    print("one wake-up at %s/s: reader %.2f us, writer %.2f us" % (sys.argv[2], reader_wake, writer_wake))
    print("reader  %.2f us per report = %.2f wake-ups" % (reader, reader / reader_wake))
    if "service_us" in bus:
        print("service %.2f us per report = %.2f wake-ups (of the writer's)" %
              (bus["service_us"], bus["service_us"] / writer_wake))
EOF
