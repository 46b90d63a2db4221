#!/usr/bin/env python3
"""Figures: with lr51-sim at RATE reports/s, Tallyscribe, Derezarori and Monitor measure
together for SECONDS on one instrument. Prints what the service sent to each open
interface beside the log's line count and the histogram's total (Derezarori's Save), and
the CPU share of each process over the run (utime + stime from /proc/<pid>/stat). Run it
under `taskset -c 0,1` to see what the bus costs where cores are scarce.

usage: measure_three_tools.py BUILD_DIR [SECONDS [RATE]]     (default 30 s, 8000/s)
"""

import os
import sys
import time

import lr51e2e as e
from measure_two_tools import cpu_seconds

D_CONNECT, D_RUN, D_STOP, D_SAVE = 32772, 32771, 32784, 32779
M_CONNECT, M_START, M_STOP = 32771, 32772, 32777


def measure(build_dir, seconds, rate):
    with e.Session(build_dir, "measure_three_tools") as s:
        sim = s.start_sim("--stats", "--rate", str(rate))
        d = s.start_tool("Derezarori")
        m = s.start_tool("Monitor")
        t = s.start_tool("Tallyscribe")
        folder = os.path.join(s.artifacts, "out")
        os.makedirs(folder)
        t.type_into(1002, folder)
        t.type_into(1003, "log.csv")
        t.type_into(1006, str(seconds))

        d.command(D_CONNECT)
        d.command(D_RUN)
        m.command(M_CONNECT)
        m.command(M_START)
        pids = {"Tallyscribe": t.proc.pid, "Derezarori": d.proc.pid, "Monitor": m.proc.pid,
                "lr51-sim": sim.proc.pid}
        before = {n: cpu_seconds(p) for n, p in pids.items()}
        began = time.monotonic()
        t.click(1000)
        t.dismiss("Complete", timeout=seconds + 120)
        wall = time.monotonic() - began
        after = {n: cpu_seconds(p) for n, p in pids.items()}
        d.command(D_STOP)
        m.command(M_STOP)
        e.wait_until(lambda: [w for w, _ in d.windows()] == [d.window], 60, "Derezarori's Stop")

        export = os.path.join(folder, "histogram.csv")
        d.command(D_SAVE)
        chooser = d.box(None, 30)
        s.xdotool("windowfocus", "--sync", chooser)
        s.xdotool("key", "ctrl+a")
        s.xdotool("type", "--delay", "5", export)
        s.xdotool("key", "Return")
        d.dismiss("File Saved", 30)
        e.check(d.close() == 0 and t.close() == 0 and m.close() == 0, "a tool did not end cleanly")
        mark = sim.mark()
        stats = sim.stop()

        log = open(os.path.join(folder, "log.csv"), "rb").read().decode("utf-16-le")
        lines = log[:-2].split("\r\n")[1:]
        rows = open(export, "rb").read().decode("utf-16-le")[:-2].split("\r\n")[1:]
        total = sum(int(r.split(",")[1].strip('"')) for r in rows)
        sent = sorted(n for n in stats.get("sim:0:MI_00", []) if n > 0)
        print("rate %d reports/s, Tallyscribe's run %d s (wall %.1f s from Run to its box)" %
              (rate, seconds, wall))
        print("reports each opener of the measurement interface read (counted by the service): %s" % sent)
        for _, line in sim.find(r"^lr51-sim: sim:0:MI_00: ", mark):
            print("  " + line)
        print("Tallyscribe: %d log lines + 200 warm-up = %d" % (len(lines), len(lines) + 200))
        print("Derezarori: histogram total %d in %d bins (+1 report read by Connect = %d)" %
              (total, len(rows), total + 1))
        for n in pids:
            used = after[n] - before[n]
            print("CPU %-11s %6.2f s of %.1f s = %5.1f %% of one core" % (n, used, wall, 100 * used / wall))


def main():
    args = sys.argv[1:]
    if not 1 <= len(args) <= 3:
        print(__doc__)
        return 2
    seconds = int(args[1]) if len(args) > 1 else 30
    rate = int(args[2]) if len(args) > 2 else 8000
    try:
        measure(args[0], seconds, rate)
    except e.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
