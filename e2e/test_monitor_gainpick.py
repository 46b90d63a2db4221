#!/usr/bin/env python3
"""Monitor and Gainpick on one instrument at once: while Monitor measures, Gainpick's
Set reaches the instrument (the service logs the two bytes on the measurement interface)
and Monitor's curve and Actual value follow the new stage without a new Connect."""

import os
import sys
import time

import lr51e2e as e

CONNECT, START, STOP = 32771, 32772, 32777
CHART, ACTUAL = 1004, 1002


def changed(before, after, tool, control):
    x, y, w, h = tool.region(control)
    return before.region(x, y, w, h) != after.region(x, y, w, h)


def test(build_dir):
    with e.Session(build_dir, "monitor_gainpick") as s:
        # 100 counts at stage 0 and 1000 at stage 1: the switch moves the curve by a
        # quarter of the chart's height.
        sim = s.start_sim("--log-writes", "--stats", "--light-level", "100")
        m = s.start_tool("Monitor")
        m.command(CONNECT)
        m.command(START)
        g = s.start_tool("Gainpick")
        time.sleep(1.5)  # the curve fills the chart
        before = m.screenshot(os.path.join(s.artifacts, "Monitor-before.png"))

        mark = sim.mark()
        g.choose(1001, 1)
        g.click(1000)
        sim.wait_line(r"write sim:0:MI_00: 00 01$", 30, "Gainpick's Set of stage 1", mark)
        e.check(not sim.find(r"write sim:0:MI_01: 00 02 ", mark),
                "Set with the box clear sent the start-up command")
        e.check(m.alive(), "Monitor ended when Gainpick set the stage")
        after = wait_for_change(m, before)
        after_path = os.path.join(s.artifacts, "Monitor-after.png")
        m.screenshot(after_path)
        e.check(changed(before, after, m, ACTUAL), "Monitor's Actual value stayed as it was")

        m.command(STOP)
        e.check(g.close() == 0, "Gainpick did not end cleanly")
        e.check(m.close() == 0, "Monitor did not end cleanly")
        stats = sim.stop()
        read = sorted(stats.get("sim:0:MI_00", []))
        # Gainpick reads one report per Set; Monitor read from the start to the Stop.
        e.check(len(read) == 2 and read[0] == 1 and read[1] > 1000,
                "reports read on the measurement interface: %s" % read)


def wait_for_change(m, before):
    def look():
        image = m.screenshot()
        return image if changed(before, image, m, CHART) else None
    return e.wait_until(look, 30, "Monitor's curve to follow the new stage", 0.3)


if __name__ == "__main__":
    sys.exit(e.main(test))
