#!/usr/bin/env python3
"""Monitor and Gainpick on one instrument at once: while Monitor measures, Gainpick's
Set reaches the instrument (the service logs the two bytes on the measurement interface)
and Monitor's curve and Actual value follow the new stage without a new Connect."""

import os
import sys

import lr51e2e as e

CONNECT, START, STOP = 32771, 32772, 32777
CHART, ACTUAL = 1004, 1002


def changed(before, after, tool, control):
    x, y, w, h = tool.region(control)
    return before.region(x, y, w, h) != after.region(x, y, w, h)


def curve_height(image, tool):
    """How high the curve runs in the chart, 0 at the bottom and 1 at the top: the middle
    row of its purple pixels, below the chart's top captions."""
    x, y, w, h = tool.region(CHART)
    top = h // 8
    rows = sorted(image.rows_where(x, y + top, w, h - top,
                                   lambda r, g, b: r > 150 and b > 150 and g < 120))
    e.check(rows, "no curve in Monitor's chart")
    return 1 - (rows[len(rows) // 2] + top) / h


def test(build_dir):
    with e.Session(build_dir, "monitor_gainpick") as s:
        # 100 counts at stage 0 and 1000 at stage 1: the switch moves the curve by a
        # quarter of the chart's height.
        sim = s.start_sim("--log-writes", "--stats", "--light-level", "100")
        m = s.start_tool("Monitor")
        m.command(CONNECT)
        m.command(START)
        g = s.start_tool("Gainpick")
        # The chart holds a point for each pixel of its width (about 950): once Monitor has
        # read 1000 reports the curve runs through the whole chart at 100 counts.
        e.wait_until(lambda: sim.read_by(sim.interface()) > 1000, 60,
                     "Monitor to read 1000 reports", 0.2)
        before = m.screenshot(os.path.join(s.artifacts, "Monitor-before.png"))
        e.check(curve_height(before, m) < 0.1, "Monitor's curve is not at 100 counts before the Set")

        mark = sim.mark()
        g.choose(1001, 1)
        g.click(1000)
        sim.wait_line(sim.write_pattern() + "00 01$", 30, "Gainpick's Set of stage 1", mark)
        e.check(not sim.find(sim.write_pattern(0, 1) + "00 02 ", mark),
                "Set with the box clear sent the start-up command")
        e.check(m.alive(), "Monitor ended when Gainpick set the stage")
        low = curve_height(before, m)
        after = wait_for_rise(m, low)
        m.screenshot(os.path.join(s.artifacts, "Monitor-after.png"))
        e.check(changed(before, after, m, ACTUAL), "Monitor's Actual value stayed as it was")

        m.command(STOP)
        e.check(g.close() == 0, "Gainpick did not end cleanly")
        e.check(m.close() == 0, "Monitor did not end cleanly")
        stats = sim.stop()
        # Gainpick reads one report per Set; Monitor read from the start to the Stop. On
        # hidraw the probes of both (hidapi opens the node to look at it) are files of the
        # node too, which read nothing.
        read = sorted(n for n in stats.get(sim.interface(), []) if n > 0 or s.backend == "vbus")
        e.check(len(read) == 2 and read[0] == 1 and read[1] > 1000,
                "reports read on the measurement interface: %s" % read)


def wait_for_rise(m, low):
    # From 100 to 1000 counts on a scale of 4095: the curve climbs a fifth of the chart.
    def look():
        image = m.screenshot()
        return image if curve_height(image, m) > low + 0.15 else None
    return e.wait_until(look, 30, "Monitor's curve to follow the new stage", 0.3)


if __name__ == "__main__":
    sys.exit(e.main(test))
