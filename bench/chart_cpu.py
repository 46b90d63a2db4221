#!/usr/bin/env python3
"""Figures: the whole-process CPU share of Monitor and Derezarori while they measure,
each alone against its own lr51-sim at RATE reports/s, in its window of the laid-out
(default) size under Xvfb. The share is utime + stime from /proc/<pid>/stat over SECONDS
of measuring, begun once the tool shows readings.

usage: chart_cpu.py BUILD_DIR [SECONDS [RATE...]]     (default 20 s, 1000 and 8000/s)
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402

# (connect, start, stop, a control that changes once readings arrive) of each tool
COMMANDS = {"Monitor": (32771, 32772, 32777, 1002), "Derezarori": (32772, 32771, 32784, 1006)}


def measure(build_dir, name, seconds, rate):
    connect, start, stop, shows = COMMANDS[name]
    with e.Session(build_dir, "chart_cpu_%s_%d" % (name, rate)) as s:
        s.start_sim("--rate", str(rate))
        tool = s.start_tool(name)
        before = tool.pixels(shows)
        tool.command(connect)
        tool.command(start)
        tool.wait_change(shows, before, 60, "%s to show readings" % name)
        # Away from the windows: a tooltip would be one window more, and paint too.
        s.xdotool("mousemove", "--sync", 2390, 1390)
        used = e.cpu_seconds(tool.proc.pid)
        began = time.monotonic()
        time.sleep(seconds)
        used = e.cpu_seconds(tool.proc.pid) - used
        wall = time.monotonic() - began
        tool.command(stop)
        e.wait_until(lambda: [w for w, _ in tool.windows()] == [tool.window], 60, name + "'s Stop")
        e.check(tool.close() == 0, name + " did not end cleanly")
    return used, wall


def main():
    def run(args):
        seconds = int(args[1]) if len(args) > 1 else 20
        rates = [int(r) for r in args[2:]] or [1000, 8000]
        for name in COMMANDS:
            for rate in rates:
                used, wall = measure(args[0], name, seconds, rate)
                print("%-10s %5d reports/s: %6.2f s CPU in %.1f s = %5.1f %% of one core" %
                      (name, rate, used, wall, 100 * used / wall), flush=True)

    return e.measure_main(__doc__, run, 1, len(sys.argv))


if __name__ == "__main__":
    sys.exit(main())
