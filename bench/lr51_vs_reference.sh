#!/usr/bin/env bash
# lr51 log against lr51-sim at 8000 reports per second for 30 seconds, beside the tool a
# Linux user would otherwise reach for: sigrok-cli recording the same number of samples of
# one analog channel of its demo driver to CSV, at the same rate.
#
#   bench/lr51_vs_reference.sh [BUILD_DIR]       (default: build/)
#   RATE=8000 DURATION=30 bench/lr51_vs_reference.sh
#
# Reports for each: wall time, CPU time (user + system), CPU share, CPU time per sample,
# and the ratio. For lr51 also whether it lost anything: its line count against what
# lr51-sim counted it read, and whether the readings came at the full rate (a queue that
# overflows drops reports, which shows as a run longer than DURATION).
# sigrok-cli is installed from Debian when missing (here only, never in CI).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rate=${RATE:-8000}
duration=${DURATION:-30}
samples=$((rate * duration))
lr51="$build/cli/lr51"
sim="$build/sim/service/lr51-sim"
[[ -x "$lr51" && -x "$sim" ]] || { echo "build lr51 and lr51-sim in $build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lr51-bench.XXXXXX")
simpid=""
cleanup() {
  [[ -n "$simpid" ]] && kill -INT "$simpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A runtime folder of our own: no other lr51-sim on this machine is disturbed or found.
export XDG_RUNTIME_DIR="$work"

cpu_of() { awk '{ printf "%.3f", $2 + $3 }' "$1"; }
wall_of() { awk '{ printf "%.3f", $1 }' "$1"; }

# --- lr51 against lr51-sim
"$sim" --rate "$rate" --stats >"$work/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do
  grep -q ready "$work/sim.out" && break
  sleep 0.1
done
grep -q ready "$work/sim.out" || { cat "$work/sim.out" >&2; exit 1; }
echo "lr51 log --samples $samples at $rate reports/s ..."
/usr/bin/time -f '%e %U %S' -o "$work/lr51.time" "$lr51" log --samples "$samples" -o "$work/lr51.csv"
kill -INT "$simpid"
wait "$simpid" || true
simpid=""
# What lr51 read, as the service counted it.
sent=$(sed -n 's/^lr51-sim: .*MI_00: [0-9]* reports made, .*, \([0-9]*\) read (.*$/\1/p' "$work/sim.out" | sort -n | tail -1)
lines=$(($(wc -l <"$work/lr51.csv") - 1))
last_elapsed=$(tail -1 "$work/lr51.csv" | cut -d, -f2)

# --- sigrok-cli, demo driver, one analog channel, the same number of samples
if ! command -v sigrok-cli >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends sigrok-cli >/dev/null
fi
# The demo device with its one analog channel alone: with the logic channels present too,
# sigrok-cli 0.7.2 (libsigrok 0.5.2) aborts in its CSV output.
echo "sigrok-cli -d demo:analog_channels=1:logic_channels=0 --samples $samples at $rate samples/s ..."
/usr/bin/time -f '%e %U %S' -o "$work/sigrok.time" \
  sigrok-cli -d demo:analog_channels=1:logic_channels=0 --channels A0 --config samplerate="$rate" \
  --samples "$samples" -O csv -o "$work/sigrok.csv"
# Comment lines begin with ";", then one header line, then a sample a line.
sigrok_lines=$(grep -v -c '^;' "$work/sigrok.csv" || true)
sigrok_lines=$((sigrok_lines - 1))

lr51_cpu=$(cpu_of "$work/lr51.time")
lr51_wall=$(wall_of "$work/lr51.time")
sigrok_cpu=$(cpu_of "$work/sigrok.time")
sigrok_wall=$(wall_of "$work/sigrok.time")
awk -v s="$samples" -v lc="$lr51_cpu" -v lw="$lr51_wall" -v ln="$lines" -v sent="$sent" -v le="$last_elapsed" \
  -v rate="$rate" -v sc="$sigrok_cpu" -v sw="$sigrok_wall" -v sn="$sigrok_lines" 'BEGIN {
  printf "\n%-34s %12s %12s\n", "", "lr51 log", "sigrok-cli"
  printf "%-34s %12d %12d\n", "samples recorded (CSV lines)", ln, sn
  printf "%-34s %12.3f %12.3f\n", "wall time, s", lw, sw
  printf "%-34s %12.3f %12.3f\n", "CPU time (user + system), s", lc, sc
  printf "%-34s %11.1f%% %11.1f%%\n", "CPU share of one core", 100 * lc / lw, 100 * sc / sw
  printf "%-34s %12.2f %12.2f\n", "CPU time per sample, us", 1e6 * lc / ln, 1e6 * sc / sn
  printf "%-34s %12.2f\n", "ratio lr51 / sigrok-cli per sample", (lc / ln) / (sc / sn)
  # A run begins with the first report sent after it began: what waited before is read
  # and dropped, at most one queue of 63.
  printf "\nlr51 read %d reports (as lr51-sim counted): %d lines + %d that waited before the run: %s\n",
         sent, ln, sent - ln, (sent >= ln && sent <= ln + 63 ? "nothing lost" : "MISMATCH")
  printf "last reading at %.3f s: %d readings need %.3f s at %d/s: %s\n", le, ln, (ln - 1) / rate, rate,
         (le < 1.01 * (ln - 1) / rate ? "none dropped on the way" : "REPORTS DROPPED")
}'
((sent >= lines && sent <= lines + 63))
