#!/usr/bin/env python3
"""What a script's inst.read(N) costs beside lr51 log --every 1s, in the same run: one
lr51-sim at RATE reports/s (default 8000), `lr51 log --continuous --every 1s` reading it
the whole time, and a Python process (Debian's python3, the build tree's module) that
opens it and reads N readings (default 1 000 000) into arrays.

  CPU per reading   the Python process's CPU time (all its threads) during the read over
                    N, beside lr51's CPU time (utime + stime of /proc/<pid>/stat) over the
                    same interval over the readings it took meanwhile (the service's
                    counts): the goal is within 1.5x
  peak memory       the Python process's peak resident memory during the read above what
                    it held before (VmHWM, reset just before, less VmRSS), beside the bytes
                    of the arrays the read gave: the goal is within 1.3x

usage: python_read_cost.py BUILD_DIR [N [RATE]]
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402

# The script that reads: prints one JSON line of its figures.
READER = r"""
import json, sys, time
import lumenrider51 as lr

def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024

n = int(sys.argv[1])
with lr.open() as inst:
    inst.read(1000)  # every page of the interpreter and the module touched once
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # the peak resident memory starts anew from here
    before = status("VmRSS")
    print("reading", flush=True)
    cpu, wall = time.process_time(), time.monotonic()
    r = inst.read(n)
    cpu, wall = time.process_time() - cpu, time.monotonic() - wall
    peak = status("VmHWM")
arrays = sum(getattr(r, name).nbytes for name in ("values", "stages", "saturated", "utc", "elapsed"))
print(json.dumps({"readings": len(r), "cpu": cpu, "wall": wall, "rss_before": before,
                  "peak": peak, "arrays": arrays}))
"""


def lr51_reads(sim):
    """The reports lr51's opener of the measurement interface has read (the first opened
    for work: lr51 is started before the script)."""
    openers = [reads for path, reads in sim.counts().items() if path.endswith("MI_00")]
    return openers[0][0] if openers else 0


def measure(args):
    build = os.path.abspath(args[0])
    n = int(args[1]) if len(args) > 1 else 1_000_000
    rate = int(args[2]) if len(args) > 2 else 8000
    with e.Session(build, "python_read_cost", display=False, backend="vbus") as place:
        sim = place.start_sim("--stats", "--rate", rate)
        log = subprocess.Popen([place.program("lr51"), "log", "--continuous", "--every", "1s"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=place.env)
        try:
            e.wait_until(lambda: lr51_reads(sim) > rate, 30, "lr51 log to read")
            env = dict(place.env, PYTHONPATH=os.path.join(build, "python"))
            reader = subprocess.Popen(["/usr/bin/python3", "-c", READER, str(n)], env=env,
                                      stdout=subprocess.PIPE, text=True)
            # lr51's figures over the script's read.
            e.check(reader.stdout.readline() == "reading\n", "the script did not begin")
            cpu0, reads0 = e.cpu_seconds(log.pid), lr51_reads(sim)
            out = reader.communicate(timeout=n / rate * 3 + 60)[0]
            cpu1, reads1 = e.cpu_seconds(log.pid), lr51_reads(sim)
        finally:
            log.terminate()
            log.wait(30)
    figures = json.loads(out)
    e.check(figures["readings"] == n, "the script read %d of %d" % (figures["readings"], n))
    script_per = figures["cpu"] / n * 1e6
    lr51_per = (cpu1 - cpu0) / (reads1 - reads0) * 1e6
    grown = figures["peak"] - figures["rss_before"]
    print("inst.read(%d) at %d reports/s: %.1f s, CPU %.2f s, %.2f us a reading" %
          (n, rate, figures["wall"], figures["cpu"], script_per))
    print("lr51 log --every 1s meanwhile: %d readings, CPU %.2f s, %.2f us a reading" %
          (reads1 - reads0, cpu1 - cpu0, lr51_per))
    print("ratio script / lr51 per reading: %.2f (goal: at most 1.5)" % (script_per / lr51_per))
    print("peak memory of the read: %.1f MB above the %.1f MB before; arrays %.1f MB; "
          "ratio %.3f (goal: at most 1.3)" % (grown / 1e6, figures["rss_before"] / 1e6,
                                              figures["arrays"] / 1e6, grown / figures["arrays"]))
    return script_per / lr51_per <= 1.5 and grown / figures["arrays"] <= 1.3


def main():
    return e.measure_main(__doc__, measure, 1, 3)


if __name__ == "__main__":
    sys.exit(main())
