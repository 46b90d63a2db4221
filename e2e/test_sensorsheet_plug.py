#!/usr/bin/env python3
"""Sensorsheet fills its tree by itself about a second after an instrument is plugged
in (lr51-sim --plug), without a press of Search: the read-configuration command (65
bytes, all zero) reaches the parameter interface only after the plug and after the
arrival delay, and the tree shows up on the screen. Unplugging leaves the tree as it was."""

import os
import sys
import time

import lr51e2e as e

TREE = 1002
ARRIVAL_DELAY_S = 1.0


def tree_of(tool):
    image = tool.screenshot()
    x, y, w, h = tool.region(TREE)
    return image, image.colours(x + 2, y + 2, w - 4, h - 4), image.region(x, y, w, h)


def test(build_dir):
    with e.Session(build_dir, "sensorsheet_plug") as s:
        sim = s.start_sim("--unplugged", "--log-writes")
        READ_CONFIG = sim.write_pattern(0, 1) + "00( 00){64}$"
        t = s.start_tool("Sensorsheet")
        _, empty_colours, _ = tree_of(t)
        e.check(empty_colours <= 2, "the tree is not empty before any instrument came")

        mark = sim.mark()
        plugged = time.monotonic()
        sim.control("--plug", 0)
        written, _ = sim.wait_line(READ_CONFIG, 30, "the configuration read after the plug", mark)
        e.check(len(sim.find(READ_CONFIG)) == len(sim.find(READ_CONFIG, mark)),
                "the configuration was read before the instrument was plugged in")
        e.check(written - plugged >= ARRIVAL_DELAY_S - 0.05,
                "the search ran %.3f s after the plug, before the arrival delay" % (written - plugged))

        e.wait_until(lambda: tree_of(t)[1] > 2, 30, "the tree on the screen", 0.2)
        # The tree is filled and expanded in steps: it is taken once it shows the same twice.
        tree = e.wait_stable(lambda: tree_of(t)[2], 30, "the expanded tree to settle")
        t.screenshot(os.path.join(s.artifacts, "Sensorsheet.png"))

        sim.control("--unplug", 0)
        # Sensorsheet acts on an instrument only the arrival delay after it came; the tree
        # is watched for longer than that.
        e.hold(lambda: tree_of(t)[2] == tree, ARRIVAL_DELAY_S + 0.5, "unplugging changed the tree")
        e.check(len(sim.find(READ_CONFIG)) == 1, "more than one search for one arrival")
        e.check(t.close() == 0, "Sensorsheet did not end cleanly")


if __name__ == "__main__":
    sys.exit(e.main(test))
