#!/usr/bin/env bash
# CPU time per report of `lr51 log` and of the instrument's server, on the emulated
# hidraw path (lr51-hidraw-emu) beside the virtual bus (lr51-sim), and of the least a
# reader of the emulated node does (bench/HidrawReadLoop.cpp: poll, then read), in one run;
# and the reports the emulation dropped for each reader.
#   bench/hidraw_cost.sh BUILD_DIR [RATE [SAMPLES]]   (default 8000 reports/s, 40000)
# LR51_HIDRAW_EMU names another lr51-hidraw-emu to measure (one of an older build).
set -euo pipefail
build=$(cd "${1:?usage: bench/hidraw_cost.sh BUILD_DIR [RATE [SAMPLES]]}" && pwd)
rate=${2:-8000}
samples=${3:-40000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work

cpu() { # seconds of user + system time in a /usr/bin/time -f "%U %S" file
  awk '{ print $1 + $2 }' "$1"
}
per_report() { awk -v s="$1" -v n="$samples" 'BEGIN { printf "%.1f", 1e6 * s / n }'; }
# "dropped read" of the file of /dev/hidraw0 that read most, from the emulator's count lines.
reader_counts() {
  sed -nE 's#^lr51-hidraw-emu: /dev/hidraw0: .* ([0-9]+) dropped, ([0-9]+) read$#\1 \2#p' "$1" |
    sort -k2 -n | tail -n 1
}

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

# The emulated hidraw path, lr51 run under it as a user would. Once lr51's first rows are
# written, the emulator is asked for its counts (SIGUSR1, to its parent): what lr51's file
# dropped after that, it dropped while lr51 read.
emu=${LR51_HIDRAW_EMU:-$build/sim/hidraw/lr51-hidraw-emu}
# shellcheck disable=SC2016
/usr/bin/time -o "$work/emu.time" -f "%U %S" "$emu" --stats --rate "$rate" -- bash -c '
  /usr/bin/time -o "$1/hidraw.time" -f "%U %S" "$2" log --samples "$3" -o "$1/hidraw.csv" &
  run=$!
  until [[ $(wc -l 2>/dev/null <"$1/hidraw.csv" || echo 0) -gt 100 ]] || ! kill -0 $run 2>/dev/null; do
    sleep 0.01
  done
  kill -USR1 $PPID
  wait $run' counting "$work" "$build/cli/lr51" "$samples" >"$work/emu.out"
read -r early _ < <(sed '/: counted$/q' "$work/emu.out" | reader_counts /dev/stdin)
read -r dropped read < <(sed '1,/: counted$/d' "$work/emu.out" | reader_counts /dev/stdin)
last=$(tail -n 1 "$work/hidraw.csv" | cut -d, -f2)

# The bare loop on the same path: it reads from the moment it opens the node.
/usr/bin/time -o "$work/emu-loop.time" -f "%U %S" "$emu" --stats --rate "$rate" -- \
  "$build/bench/hidraw_read_loop" /dev/hidraw0 "$samples" >"$work/loop.out"
read -r loop_dropped _ < <(reader_counts "$work/loop.out")

echo "lr51 log --samples $samples at $rate reports/s"
echo "virtual bus: lr51 $(per_report "$(cpu "$work/vbus.time")") us a report, lr51-sim $(per_report "$(cpu "$work/sim.time")") us"
echo "hidraw:      lr51 $(per_report "$(cpu "$work/hidraw.time")") us a report, lr51-hidraw-emu $(per_report "$(cpu "$work/emu.time")") us"
# A run that lost none spans (samples - 1) / rate.
echo "hidraw:      $(($(wc -l <"$work/hidraw.csv") - 1)) rows over $last s ($(awk -v n="$samples" -v r="$rate" \
  'BEGIN { printf "%.6f", (n - 1) / r }') s without loss); lr51's file read $read, dropped $dropped: $((dropped - early)) while lr51 read"
echo "bare loop:   $(sed -nE 's/^hidraw_read_loop: //p' "$work/loop.out"), $loop_dropped dropped; lr51-hidraw-emu $(per_report "$(cpu "$work/emu-loop.time")") us a report"
