#!/usr/bin/env python3
"""Crossed answers between a tool and lr51 on one instrument. lr51-sim serves an
instrument that refuses the start-up stage command; `lr51 info --json` runs in a loop
while Gainpick's Set, with "Set as Startup" ticked, is pressed COUNT times (default 100).
Every Set must end in the refusal's box ("Write Error"); a "Success" box is a refusal
read from lr51's answer. Every info must show the instrument's serial number; another one
is a configuration read from Gainpick's answer.

usage: gainpick_beside_cli.py BUILD_DIR [COUNT]
"""

import json
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402

SET, SET_AS_STARTUP = 1000, 1002
SERIAL = "0001A2B3"


def measure(build_dir, count):
    with e.Session(build_dir, "gainpick_beside_cli") as s:
        s.start_sim("--refuse-startup", "--serial", SERIAL)
        g = s.start_tool("Gainpick")
        g.click(SET_AS_STARTUP)
        lr51 = os.path.join(s.build_dir, "cli", "lr51")
        e.check(os.access(lr51, os.X_OK), "lr51 is not built (%s)" % lr51)
        stop = threading.Event()
        infos = {"runs": 0, "crossed": 0}

        def info_loop():
            while not stop.is_set():
                run = subprocess.run([lr51, "info", "--json"], env=s.env,
                                     capture_output=True, text=True)
                infos["runs"] += 1
                try:
                    serial = json.loads(run.stdout)["serialNumber"]
                except (ValueError, KeyError):
                    serial = None
                if serial != SERIAL:
                    infos["crossed"] += 1

        loop = threading.Thread(target=info_loop)
        loop.start()
        boxes = {}
        try:
            for _ in range(count):
                g.click(SET)
                wid = g.box(None, 30)
                title = dict(g.windows()).get(wid, "?")
                boxes[title] = boxes.get(title, 0) + 1
                g.dismiss(title)
        finally:
            stop.set()
            loop.join()
        e.check(g.close() == 0, "Gainpick did not end cleanly")
        print("Gainpick's Set with Set as Startup, %d times beside lr51 info --json: %s" %
              (count, ", ".join("%d '%s'" % (n, t) for t, n in sorted(boxes.items()))))
        print("lr51 info --json beside it: %d runs, %d with another serial number or none" %
              (infos["runs"], infos["crossed"]))
        return boxes.get("Success", 0) == 0 and infos["crossed"] == 0 and infos["runs"] > 0


def main():
    return e.measure_main(__doc__, lambda a: measure(a[0], int(a[1]) if len(a) > 1 else 100), 1, 2)


if __name__ == "__main__":
    sys.exit(main())
