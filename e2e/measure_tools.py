#!/usr/bin/env python3
"""Figures: with lr51-sim at RATE reports/s, Tallyscribe and Derezarori (and, with
--monitor, Monitor) measure together for SECONDS on one instrument. Prints what the
service sent to each open interface beside the log's line count and the histogram's total
(Derezarori's Save), and the CPU share of each process over the run (utime + stime from
/proc/<pid>/stat). Run it under `taskset -c 0,1` to see what the bus costs where cores are
scarce.

usage: measure_tools.py BUILD_DIR [SECONDS [RATE]] [--monitor]     (default 30 s, 8000/s)
"""

import os
import sys
import time

import lr51e2e as e

D_CONNECT, D_RUN, D_STOP, D_SAVE = 32772, 32771, 32784, 32779
M_CONNECT, M_START, M_STOP = 32771, 32772, 32777


def measure(build_dir, seconds, rate, with_monitor):
    name = "measure_three_tools" if with_monitor else "measure_two_tools"
    with e.Session(build_dir, name) as s:
        sim = s.start_sim("--stats", "--rate", str(rate))
        d = s.start_tool("Derezarori")
        m = s.start_tool("Monitor") if with_monitor else None
        t = s.start_tool("Tallyscribe")
        folder = os.path.join(s.artifacts, "out")
        os.makedirs(folder)
        t.type_into(1002, folder)
        t.type_into(1003, "log.csv")
        t.type_into(1006, str(seconds))

        d.command(D_CONNECT)
        d.command(D_RUN)
        pids = {"Tallyscribe": t.proc.pid, "Derezarori": d.proc.pid}
        if m:
            m.command(M_CONNECT)
            m.command(M_START)
            pids["Monitor"] = m.proc.pid
        pids["lr51-sim"] = sim.proc.pid
        before = {n: e.cpu_seconds(p) for n, p in pids.items()}
        began = time.monotonic()
        t.click(1000)
        t.dismiss("Complete", timeout=seconds + 120)
        wall = time.monotonic() - began
        after = {n: e.cpu_seconds(p) for n, p in pids.items()}
        d.command(D_STOP)
        if m:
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
        d.screenshot(os.path.join(s.artifacts, "Derezarori.png"))
        e.check(d.close() == 0 and t.close() == 0 and (not m or m.close() == 0),
                "a tool did not end cleanly")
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
        stamps = [sum(float(x) * f for x, f in zip(l.split(";")[0].split(":"), (3600, 60, 1)))
                  for l in (lines[0], lines[-1])]
        span = (stamps[1] - stamps[0]) % 86400
        print("Tallyscribe: %d log lines + 200 warm-up = %d; the log spans %.3f s, "
              "%.0f reports at the rate" % (len(lines), len(lines) + 200, span, span * rate + 1))
        print("Derezarori: histogram total %d in %d bins (+1 report read by Connect = %d)" %
              (total, len(rows), total + 1))
        for n in pids:
            used = after[n] - before[n]
            print("CPU %-11s %6.2f s of %.1f s = %5.1f %% of one core" % (n, used, wall, 100 * used / wall))


def main():
    def run(args):
        measure(args[0], int(args[1]) if len(args) > 1 else 30,
                int(args[2]) if len(args) > 2 else 8000, "--monitor" in sys.argv[1:])

    return e.measure_main(__doc__, run, 1, 3, [a for a in sys.argv[1:] if a != "--monitor"])


if __name__ == "__main__":
    sys.exit(main())
