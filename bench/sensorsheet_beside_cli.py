#!/usr/bin/env python3
"""Crossed answers between Sensorsheet and lr51 on one instrument. lr51-sim serves an
instrument that refuses the start-up stage command; `lr51 stage 3 --startup` runs in a
loop while the instrument is unplugged and plugged in COUNT times (default 30), and
Sensorsheet reads its configuration anew after each plug. Every stage run must end in the
refusal or find no instrument while it is away (or fail because it went away in the
middle of the run); one that succeeds read a refusal from Sensorsheet's answer. Every tree Sensorsheet shows must be one of the two the instrument gives (its
actual stage is 0 or the 3 that lr51 sets); another one was filled from an answer to
lr51's commands (a status answer read as a configuration shows serial number 00000000).

usage: sensorsheet_beside_cli.py BUILD_DIR [COUNT]
"""

import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402

TREE = 1002
SERIAL = "0001A2B3"
REFUSED = "lr51: Error: Can not set amplification as startup value\n"
AWAY = "lr51: no Lumenrider51-K7 found\n"
ARRIVAL_DELAY_S = 1.0


def tree_of(tool):
    image = tool.screenshot()
    x, y, w, h = tool.region(TREE)
    return image.region(x, y, w, h)


def measure(build_dir, count):
    with e.Session(build_dir, "sensorsheet_beside_cli") as s:
        sim = s.start_sim("--refuse-startup", "--serial", SERIAL)
        t = s.start_tool("Sensorsheet")
        shown = {title for _, title in t.windows()}  # the main window alone
        lr51 = os.path.join(s.build_dir, "cli", "lr51")
        e.check(os.access(lr51, os.X_OK), "lr51 is not built (%s)" % lr51)
        # The two trees of the instrument, at stage 0 and at stage 3, before lr51 loops.
        references = []
        for stage in ("0", "3"):
            subprocess.run([lr51, "stage", stage], env=s.env, capture_output=True, check=True)
            before = tree_of(t)
            t.click(1001)  # Search
            if references:
                e.wait_until(lambda: tree_of(t) != before, 30, "the tree at stage 3", 0.1)
            references.append(e.wait_stable(lambda: tree_of(t), 30, "the tree to settle"))
        stop = threading.Event()
        runs = {"refused": 0, "away": 0, "crossed": 0}
        others = {}  # message: count; an unplug in the middle of a run fails it

        def stage_loop():
            while not stop.is_set():
                run = subprocess.run([lr51, "stage", "3", "--startup"], env=s.env,
                                     capture_output=True, text=True)
                if run.returncode == 0:
                    runs["crossed"] += 1
                elif run.stderr == REFUSED:
                    runs["refused"] += 1
                elif run.stderr == AWAY:
                    runs["away"] += 1
                else:
                    others[run.stderr.strip()] = others.get(run.stderr.strip(), 0) + 1

        loop = threading.Thread(target=stage_loop)
        loop.start()
        other_trees = 0
        try:
            for _ in range(count):
                sim.control("--unplug", 0)
                sim.control("--plug", 0)
                plugged = time.monotonic()
                # The search runs the arrival delay after the plug; the tree is taken
                # once it has settled after that.
                time.sleep(max(0.0, plugged + ARRIVAL_DELAY_S + 0.3 - time.monotonic()))
                tree = e.wait_stable(lambda: tree_of(t), 30, "the tree to settle")
                if tree not in references:
                    other_trees += 1
                    t.screenshot(os.path.join(s.artifacts, "other-tree-%d.png" % other_trees))
        finally:
            stop.set()
            loop.join()
        boxes = [title for _, title in t.windows() if title not in shown]
        e.check(t.close() == 0, "Sensorsheet did not end cleanly")
        print("Sensorsheet's search after %d plugs beside lr51 stage 3 --startup: %d trees "
              "unlike the first, boxes shown: %s" % (count, other_trees, boxes or "none"))
        print("lr51 stage 3 --startup beside it: %d refused, %d found no instrument (away), "
              "%d reported as accepted (crossed), %d failed as the instrument went away in "
              "the middle of the run:" %
              (runs["refused"], runs["away"], runs["crossed"], sum(others.values())))
        for message, n in sorted(others.items()):
            print("  %d x %s" % (n, message))
        return other_trees == 0 and runs["crossed"] == 0 and runs["refused"] > 0 and not boxes


def main():
    return e.measure_main(__doc__, lambda a: measure(a[0], int(a[1]) if len(a) > 1 else 30), 1, 2)


if __name__ == "__main__":
    sys.exit(main())
