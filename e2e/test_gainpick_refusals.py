#!/usr/bin/env python3
"""Gainpick's Set with "Set as Startup" ticked on an instrument that refuses. A refused
stage report shows the actual value's Write Error, sends no start-up command and leaves
the stage as it was; a refused start-up command shows the start-up value's Write Error
and leaves the actual stage, already set, in place, while a plug-in brings back the
start-up stage the instrument had. The two Write Errors share their title: what reached
the instrument tells them apart."""

import json
import subprocess
import sys

import lr51e2e as e

SET, STAGE_LIST, AS_STARTUP = 1000, 1001, 1002
STAGE = 5

# (the fault, the stage report refused, the stage after the Set, and after a plug-in)
CASES = [
    (("--refuse", "stage"), True, 0, 0),
    (("--refuse-startup",), False, STAGE, 0),
]


def active_stage(s):
    r = subprocess.run([s.program("lr51"), "info", "--json"], capture_output=True, text=True,
                       env=s.instrument_env, timeout=60)
    e.check(r.returncode == 0, "lr51 info: status %d: %s" % (r.returncode, r.stderr))
    return json.loads(r.stdout)["actual"]["stage"]


def test(build_dir):
    with e.Session(build_dir, "gainpick_refusals") as s:
        for fault, stage_refused, after_set, after_plug in CASES:
            what = " ".join(fault)
            sim = s.start_sim("--log-writes", *fault)
            g = s.start_tool("Gainpick")
            g.choose(STAGE_LIST, STAGE)
            g.click(AS_STARTUP)
            mark = sim.mark()
            g.click(SET)
            box = g.box()
            title = dict(g.windows()).get(box)
            e.check(title == "Write Error", "%s: Set showed the box %r" % (what, title))
            g.dismiss(title)

            stage_write = sim.find(sim.write_pattern(0, 0) + "00 %02X" % STAGE, mark)
            refused = [line.endswith(" (refused)") for _, line in stage_write]
            e.check(refused == [stage_refused],
                    "%s: the stage report reached the instrument as %s" % (what, stage_write))
            startup = sim.find(sim.write_pattern(0, 1) + "00 02 %02X( 00){62}$" % STAGE, mark)
            e.check(len(startup) == (0 if stage_refused else 1),
                    "%s: %d start-up commands reached the instrument" % (what, len(startup)))
            e.check(g.close() == 0, "Gainpick did not end cleanly")

            stage = active_stage(s)
            e.check(stage == after_set,
                    "%s: the stage after the Set is %s, not %d" % (what, stage, after_set))
            sim.control("--unplug", 0)
            sim.control("--plug", 0)
            stage = active_stage(s)
            e.check(stage == after_plug, "%s: a plug-in starts the instrument at stage %s, not %d" %
                    (what, stage, after_plug))
            sim.stop()


if __name__ == "__main__":
    sys.exit(e.main(test))
