#!/usr/bin/env python3
"""Tallyscribe killed with SIGKILL at a random moment of an endless run at 8000 reports a
second loses at most the line being written: every report the service handed to it, less
the 200 settling reads and the one it was reading or writing when it died, is a line of
the log, and the log ends with a whole line. Several kills, each of a new Tallyscribe on
the same service; prints the lines lost by each (and the seed of the moments)."""

import os
import random
import sys
import time

import lr51e2e as e

RATE = 8000
KILLS = 10
SETTLING_READS = 200
INTERFACE = "sim:0:MI_00"


def log_lines(path):
    """The log's whole lines, and whether it ends with one."""
    if not os.path.exists(path):
        return [], True
    data = open(path, "rb").read()
    text = data[: len(data) - len(data) % 2].decode("utf-16-le", "replace")
    return text.split("\r\n")[:-1], len(data) % 2 == 0 and text.endswith("\r\n")


def reports_read(sim):
    """Reports the service has handed to each opener of the measurement interface so
    far, once the counts no longer change (a dead reader's last request ends first)."""
    return sorted(e.wait_stable(lambda: sorted(sim.counts().get(INTERFACE, [])), 30,
                                "the service's counts to settle"))


def test(build_dir):
    seed = int(os.environ.get("LR51_KILL_SEED", time.time_ns() % 1000000))
    moments = random.Random(seed)
    with e.Session(build_dir, "tallyscribe_kill") as s:
        sim = s.start_sim("--stats", "--rate", str(RATE), "--light-level", "20")
        folder = os.path.join(s.artifacts, "logs")
        os.makedirs(folder)
        lost = []
        for kill in range(KILLS):
            before = reports_read(sim)
            t = s.start_tool("Tallyscribe")
            name = "kill%d" % kill
            path = os.path.join(folder, name + ".csv")
            t.type_into(1002, folder)
            t.type_into(1003, name)
            t.type_into(1006, "0")  # until Stop: only the kill ends it
            t.click(1000)
            e.wait_until(lambda: len(log_lines(path)[0]) >= 2, 60, "the first reading in " + name)
            time.sleep(moments.uniform(0.05, 1.5))
            t.proc.kill()
            t.proc.wait(30)

            after = reports_read(sim)
            for n in before:
                after.remove(n)
            sent = sum(after)
            lines, whole = log_lines(path)
            e.check(whole, "%s does not end with a whole line" % name)
            e.check(lines and lines[0] == "0", "%s does not start with the stage" % name)
            logged = len(lines) - 1
            e.check(logged > 0, "%s holds no reading" % name)
            lost.append(sent - SETTLING_READS - logged)
        sim.stop()
        figure = "lines lost per SIGKILL at %d reports/s, %d kills (seed %d): %s" % (
            RATE, KILLS, seed, " ".join(map(str, lost)))
        print(figure)
        e.check(all(0 <= n <= 1 for n in lost), figure)


if __name__ == "__main__":
    sys.exit(e.main(test))
