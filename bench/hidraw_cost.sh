#!/usr/bin/env bash
# CPU time per report of `lr51 log` and of the instrument's server, on the emulated
# hidraw path (lr51-hidraw-emu) beside the virtual bus (lr51-sim), in one run, and the
# reports the emulation dropped for lr51's file while it read.
#   bench/hidraw_cost.sh BUILD_DIR [RATE [SAMPLES]]   (default 4000 reports/s, 20000)
set -euo pipefail
build=$(cd "${1:?usage: bench/hidraw_cost.sh BUILD_DIR [RATE [SAMPLES]]}" && pwd)
rate=${2:-4000}
samples=${3:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work

cpu() { # seconds of user + system time in a /usr/bin/time -f "%U %S" file
  awk '{ print $1 + $2 }' "$1"
}
per_report() { awk -v s="$1" -v n="$samples" 'BEGIN { printf "%.1f", 1e6 * s / n }'; }

# The virtual bus.
"$build/sim/service/lr51-sim" --rate "$rate" >"$work/sim.out" &
sim=$!
until grep -q ready "$work/sim.out" 2>/dev/null; do sleep 0.05; done
/usr/bin/time -o "$work/vbus.time" -f "%U %S" "$build/cli/lr51" log --samples "$samples" \
  -o "$work/vbus.csv"
# The service's CPU time while it served the run (utime + stime of /proc/PID/stat).
awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print $12 / hz, $13 / hz }' "/proc/$sim/stat" \
  >"$work/sim.time"
kill -INT "$sim"
wait "$sim" || true

# The emulated hidraw path, lr51 run under it as a user would.
/usr/bin/time -o "$work/emu.time" -f "%U %S" "$build/sim/hidraw/lr51-hidraw-emu" --stats \
  --rate "$rate" -- /usr/bin/time -o "$work/hidraw.time" -f "%U %S" "$build/cli/lr51" log \
  --samples "$samples" -o "$work/hidraw.csv" >"$work/emu.out"
# lr51's reading file: the one of /dev/hidraw0 that read most.
read -r dropped read < <(sed -nE 's#^lr51-hidraw-emu: /dev/hidraw0: .* ([0-9]+) dropped, ([0-9]+) read$#\1 \2#p' \
  "$work/emu.out" | sort -k2 -n | tail -n 1)
last=$(tail -n 1 "$work/hidraw.csv" | cut -d, -f2)

echo "lr51 log --samples $samples at $rate reports/s"
echo "virtual bus: lr51 $(per_report "$(cpu "$work/vbus.time")") us a report, lr51-sim $(per_report "$(cpu "$work/sim.time")") us"
echo "hidraw:      lr51 $(per_report "$(cpu "$work/hidraw.time")") us a report, lr51-hidraw-emu $(per_report "$(cpu "$work/emu.time")") us"
# A run that lost none spans samples / rate; its file may have lost reports before it began.
echo "hidraw:      $(($(wc -l <"$work/hidraw.csv") - 1)) rows over $last s ($(awk -v n="$samples" -v r="$rate" 'BEGIN { print n / r }') s without loss); lr51's file read $read, dropped $dropped"
