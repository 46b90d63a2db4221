#!/usr/bin/env python3
"""Tallyscribe, driven as a user, writes the log of a timed run byte for byte as the
format says (UTF-16LE without byte-order mark, CR LF after every line, the stage on line
1, then "HH:MM:SS.mmm;value" per reading), and logs every report it read: the service's
count for its measurement interface is the 200 warm-up reports plus one per line."""

import os
import re
import sys
import time

import lr51e2e as e

STAGE = 2          # light level 20 at stage 2 reads about 2000
RUNTIME_S = 2
RATE = 8000        # reports/s: the fastest the instrument sends
LINE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d\d\d);(0|[1-9]\d*)$")


def seconds_of_day(t):
    lt = time.localtime(t)
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (t % 1)


def test(build_dir):
    with e.Session(build_dir, "tallyscribe_log") as s:
        sim = s.start_sim("--log-writes", "--stats", "--light-level", "20", "--rate", RATE)
        folder = os.path.join(s.artifacts, "logs")
        os.makedirs(folder)
        t = s.start_tool("Tallyscribe")
        t.type_into(1002, folder)
        t.type_into(1003, "run1")
        t.type_into(1006, str(RUNTIME_S))
        t.choose(1001, STAGE)
        started = time.time()
        t.click(1000)
        t.dismiss("Complete", timeout=60)
        ended = time.time()
        t.screenshot(os.path.join(s.artifacts, "Tallyscribe.png"))
        e.check(t.close() == 0, "Tallyscribe did not end cleanly")
        stats = sim.stop()

        path = os.path.join(folder, "run1.csv")
        e.check(os.path.exists(path), "no log file %s" % path)
        data = open(path, "rb").read()
        e.check(not data.startswith(b"\xff\xfe"), "the log starts with a byte-order mark")
        e.check(len(data) % 2 == 0, "the log has an odd number of bytes")
        text = data.decode("utf-16-le")
        e.check(all(ord(c) < 128 for c in text), "the log holds characters beyond ASCII")
        e.check(text.endswith("\r\n"), "the last line does not end with CR LF")
        lines = text[:-2].split("\r\n")
        e.check(not any("\r" in l or "\n" in l for l in lines), "a line end other than CR LF")
        e.check(lines[0] == str(STAGE), "line 1 is %r, not the stage %d" % (lines[0], STAGE))
        readings = lines[1:]
        e.check(len(readings) > 0, "the run logged no reading")

        stamps = []
        for n, line in enumerate(readings, start=2):
            m = LINE.match(line)
            e.check(m, "line %d %r is not time;value" % (n, line))
            h, mi, sec, ms, value = (int(g) for g in m.groups())
            e.check(h < 24 and mi < 60 and sec < 60, "line %d: no time of day: %r" % (n, line))
            # The stage reached the instrument before the warm-up: every logged value is
            # the light level times the stage's gain (drift 2 %, noise 0.5 %).
            e.check(1800 <= value <= 2200, "line %d: %d is not a reading at stage %d" % (n, value, STAGE))
            stamps.append(h * 3600 + mi * 60 + sec + ms / 1000)

        # Local time of day, from the run: after Run was pressed, before the box closed.
        day = 86400
        first = (stamps[0] - seconds_of_day(started)) % day
        e.check(first <= ended - started + 1, "first stamp %s is not local time of the run" % readings[0])
        steps = [(b - a) % day for a, b in zip(stamps, stamps[1:])]
        e.check(all(st < 60 for st in steps), "the time stamps go backwards")
        span = sum(steps)
        e.check(RUNTIME_S * 0.75 <= span <= RUNTIME_S * 2 + 1,
                "the readings span %.3f s, not the runtime of %d s" % (span, RUNTIME_S))

        writes = sim.find(sim.write_pattern())
        e.check([l for _, l in writes] == ["%s: write %s: 00 %02X" % (sim.program, sim.interface(), STAGE)],
                "the instrument was not switched to stage %d once: %s" % (STAGE, writes))
        read = [n for n in stats.get(sim.interface(), []) if n > 0]
        e.check(read == [200 + len(readings)],
                "the service sent %s reports, the log holds 200 warm-up + %d" % (read, len(readings)))
        print("%d readings over %.3f s, every report logged" % (len(readings), span))


if __name__ == "__main__":
    sys.exit(e.main(test))
