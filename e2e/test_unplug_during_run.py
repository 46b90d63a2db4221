#!/usr/bin/env python3
"""A tool survives its instrument being unplugged during a run (lr51-sim --unplug):
the process stays alive, the run ends by itself with a box that says the instrument is
gone (after one reading of 0 for the read that found it gone), the window still answers
the user afterwards (its next command shows the box it shows without an instrument), and
the program ends cleanly. One case per tool: test_unplug_during_run.py BUILD_DIR TOOL."""

import os
import sys

import lr51e2e as e


def tallyscribe_start(s, t):
    folder = os.path.join(s.artifacts, "logs")
    os.makedirs(folder)
    t.type_into(1002, folder)
    t.type_into(1003, "unplugged")
    t.type_into(1006, "0")  # until Stop
    t.click(1000)


def tallyscribe_after(s, t):
    data = open(os.path.join(s.artifacts, "logs", "unplugged.csv"), "rb").read()
    text = data.decode("utf-16-le")
    e.check(text.endswith("\r\n"), "the log does not end with a whole line")
    lines = text[:-2].split("\r\n")
    e.check(lines[0] == "0" and len(lines) > 1, "the log holds no readings")
    # The read that found the instrument gone is logged as 0, and the run ended there
    # instead of logging zeros until Stop.
    e.check(lines[-1].endswith(";0"), "the last reading after the unplug is %r, not 0" % lines[-1])
    e.check(not lines[-2].endswith(";0"), "more than one 0 after the unplug: the run went on")


def log_lines(s):
    """Whole lines in Tallyscribe's log so far (the stage, then one per reading)."""
    path = os.path.join(s.artifacts, "logs", "unplugged.csv")
    if not os.path.exists(path):
        return 0
    return open(path, "rb").read().decode("utf-16-le", "replace").count("\r\n")


# tool: (what starts the run, when it is under way, the title of the box that ends it,
# what is asked afterwards and the box it must answer with, a look at what the run left)
CASES = {
    # The measurement ends by itself and says why; then Connect finds no instrument.
    "Monitor": (lambda s, t: (t.command(32771), t.command(32772)),
                lambda s, sim: sim.read_by(sim.interface()) > 100,
                "No device",
                lambda t: t.command(32771), "No device", None),
    # The run ends by itself after one 0 and says why; then Connect finds no instrument.
    "Derezarori": (lambda s, t: (t.command(32772), t.command(32771)),
                   lambda s, sim: sim.read_by(sim.interface()) > 100,
                   "Device Error",
                   lambda t: t.command(32772), "Device Error", None),
    # The run ends by itself and says why; then Run again with the same name: the file
    # the run wrote is there. Under way once readings are in the log (after its warm-up).
    "Tallyscribe": (tallyscribe_start,
                    lambda s, sim: log_lines(s) >= 3,
                    "Device Error",
                    lambda t: t.click(1000), "File error", tallyscribe_after),
}


def test(build_dir, name):
    start, under_way, end_box, ask, answer, after = CASES[name]
    with e.Session(build_dir, "unplug_" + name) as s:
        sim = s.start_sim("--stats")
        t = s.start_tool(name)
        start(s, t)
        e.wait_until(lambda: under_way(s, sim), 60, "%s's run to get under way" % name, 0.1)
        sim.control("--unplug", 0)
        t.box(end_box, timeout=60)
        e.check(t.alive(), "%s ended when the instrument was unplugged" % name)
        t.screenshot(os.path.join(s.artifacts, name + "-unplugged.png"))

        t.dismiss(end_box)
        # Ending the run may show the wait window for a moment; then only the main window is left.
        e.wait_until(lambda: [w for w, _ in t.windows()] == [t.window], 60,
                     "%s's run to end" % name, 0.1)
        e.check(t.alive(), "%s ended on Stop" % name)
        ask(t)
        t.dismiss(answer)
        if after:
            after(s, t)
        e.check(t.close() == 0, "%s did not end cleanly" % name)
        stats = sim.stop()
        e.check(max(stats.get(sim.interface(), [0])) > 0, "%s never read a report" % name)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: %s BUILD_DIR %s" % (sys.argv[0], "|".join(CASES)))
        sys.exit(2)
    sys.exit(e.main(lambda build: test(build, sys.argv[2]), sys.argv[1:2]))
