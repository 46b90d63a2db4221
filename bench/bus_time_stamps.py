#!/usr/bin/env python3
"""When readings through the virtual bus are stamped, and what a run of `lr51 log --time`
holds. For each RATE (default 1000 and 8000 reports/s) lr51-sim serves one instrument on
a private runtime folder and `lr51 log --time SECONDS` (default 2) runs RUNS times
(default 20). Prints, for each rate, how many readings each run held (T x R is the
figure), the runs that lost reports on the way (lr51 says so and ends with status 1), and
over all runs the share of successive readings less than half a report period apart and
of those with the same elapsed_s (readings sent together).

usage: bus_time_stamps.py BUILD_DIR [RUNS [SECONDS [RATE...]]]
"""

import collections
import os
import subprocess
import sys

from private_sim import PrivateSim


def runs_at(build_dir, rate, runs, seconds):
    counts, lost, close, same, intervals = [], 0, 0, 0, 0
    with PrivateSim(build_dir, "--rate", str(rate)) as sim:
        for _ in range(runs):
            r = subprocess.run([sim.program("lr51"), "log", "--time", "%gs" % seconds],
                               env=sim.env, capture_output=True, text=True)
            if "dropped" in r.stderr:
                lost += 1
            rows = r.stdout.splitlines()[1:]
            counts.append(len(rows))
            elapsed = [float(row.split(",")[1]) for row in rows]
            for a, b in zip(elapsed, elapsed[1:]):
                intervals += 1
                close += (b - a) < 0.5 / rate
                same += b == a
    held = ", ".join("%d x%d" % (n, k) for n, k in sorted(collections.Counter(counts).items()))
    print("%d/s, %d runs of --time %gs (%d readings a run is the figure): %s" %
          (rate, runs, seconds, round(rate * seconds), held))
    print("  runs that lost reports on the way: %d; readings less than half a period after "
          "the one before: %.1f %%, with the same elapsed_s: %.1f %%" %
          (lost, 100.0 * close / max(intervals, 1), 100.0 * same / max(intervals, 1)))


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    runs = int(argv[1]) if len(argv) > 1 else 20
    seconds = float(argv[2]) if len(argv) > 2 else 2.0
    rates = [int(a) for a in argv[3:]] or [1000, 8000]
    for rate in rates:
        runs_at(os.path.abspath(argv[0]), rate, runs, seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
