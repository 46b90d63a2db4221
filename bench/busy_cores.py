#!/usr/bin/env python3
"""Readings lost on busy cores: a timed run of Tallyscribe (or of `lr51 log`) against
lr51-sim at 8000 reports/s, everything on two cores (CPUS, default 0,1) beside two busy
loops, the service at nice -15 (it stands for the instrument and the kernel, which do not
starve). Each run is made twice, alternately: "with" the reading thread's priority as the
program asks for it, and "without", the same program started without CAP_SYS_NICE (taken
from the bounding set), so that its ask is refused and the thread reads at normal priority,
as its debugger line says ("Priority: reading thread: normal priority (...)"). Files go
to tmpfs (/dev/shm) and to ext4 (the build folder's artifacts) in turn.

For each run: the service's count of reports it dropped for the reader's measurement
interface (the lost readings), what the reader read against the lines of its file (200
settling reports + one per line for Tallyscribe), and the gaps over 6 ms between the
time stamps of consecutive lines (Tallyscribe stamps each line as its reading is read).

usage: busy_cores.py BUILD_DIR [RUNS [SECONDS [tallyscribe|lr51 [CPUS]]]]
       (default 3 runs of each kind on each file system, 30 s, tallyscribe, 0,1)
"""

import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402

RATE = 8000
SIM_NICE = -15
GAP_US = 6000
SETTLING_READS = 200
PR_CAPBSET_DROP = 24
CAP_SYS_NICE = 23
STAMP = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d\d\d);")


def renice_all_threads(pid, value):
    """`nice -n value` after the start: every thread of the process now, and so every
    thread they start later."""
    for tid in os.listdir("/proc/%d/task" % pid):
        os.setpriority(os.PRIO_PROCESS, int(tid), value)
        e.check(os.getpriority(os.PRIO_PROCESS, int(tid)) == value, "thread %s kept its nice" % tid)


def gaps_over(stamps, limit, day=86400 * 10**6):
    """How many steps between consecutive time stamps (whole microseconds) exceed `limit`,
    and the longest."""
    steps = [(b - a) % day for a, b in zip(stamps, stamps[1:])]
    return sum(1 for s in steps if s > limit), max(steps, default=0)


def reader_figures(sim, start):
    """(made, delivered, dropped, read) of the file that read the measurement interface,
    from the service's count lines printed after `start`."""
    used = []
    for _, line in sim.find(r"reports made", start):
        m = e.STATS_LINE.match(line)
        if m and m.group(1) == sim.interface() and int(m.group(5) or 0) > 0:
            used.append(tuple(int(m.group(i)) for i in (2, 3, 4, 5)))
    e.check(len(used) == 1, "not one reader of %s counted: %s" % (sim.interface(), used))
    return used[0]


def figures_once_logging(sim, path, first_line):
    """The reader's figures once its file holds its first reading: what the service
    dropped until then waited before the reader began (the settling reports, or the queue
    lr51 drops), no reading of the run."""
    e.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) >= first_line, 30,
                 "the first reading in %s" % path, 0.002)
    mark = sim.mark()
    sim.proc.send_signal(signal.SIGUSR1)
    sim.wait_line(r"^lr51-sim: counted$", 30, "its counts", mark)
    return reader_figures(sim, mark)


def run_tallyscribe(s, sim, folder, seconds):
    path = os.path.join(folder, "run.csv")
    t = s.start_tool("Tallyscribe")
    t.type_into(1002, folder)
    t.type_into(1003, "run")
    t.type_into(1006, str(seconds))
    t.choose(1001, 2)
    t.click(1000)
    began = figures_once_logging(sim, path, 2 * len("2\r\n00:00:00.000;0\r\n"))
    time.sleep(seconds)  # no polling for the box beside the run on the two cores
    t.dismiss("Complete", timeout=60)
    e.check(t.close() == 0, "Tallyscribe did not end cleanly")
    lines = open(path, "rb").read().decode("utf-16-le").split("\r\n")[1:-1]
    stamps = []
    for line in lines:
        h, mi, sec, ms = (int(g) for g in STAMP.match(line).groups())
        stamps.append(((h * 60 + mi) * 60 + sec) * 10**6 + ms * 1000)  # to the millisecond
    priority = re.findall(r"Priority: (.*)", open(t.log_path).read())
    return began, len(lines), stamps, priority[-1] if priority else "?", SETTLING_READS


def run_lr51(s, sim, folder, seconds):
    path = os.path.join(folder, "run.csv")
    run = subprocess.Popen([s.program("lr51"), "log", "--time", "%ds" % seconds, "-o", path],
                           env=s.instrument_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    began = figures_once_logging(sim, path, 200)
    err = run.communicate()[1]
    rows = open(path).read().splitlines()[1:]
    stamps = [round(float(row.split(",")[1]) * 1e6) for row in rows]  # when each arrived
    # lr51 drops what waited in its queue when the run began: no settling count to match.
    return began, len(rows), stamps, "status %d %s" % (run.returncode, err.strip()), None


def one_run(build_dir, reader, mode, medium, seconds):
    """One run in a process of its own (the capability once taken is gone for good); its
    figures as one JSON line."""
    with e.Session(build_dir, "busy_cores") as s:
        sim = s.start_sim("--stats", "--light-level", "20", "--rate", RATE)
        renice_all_threads(sim.proc.pid, SIM_NICE)
        if mode == "without":
            libc = ctypes.CDLL(None, use_errno=True)
            e.check(libc.prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0) == 0,
                    "CAP_SYS_NICE could not be dropped: %s" % os.strerror(ctypes.get_errno()))
        folder = tempfile.mkdtemp(prefix="busy-cores-",
                                  dir="/dev/shm" if medium == "tmpfs" else s.artifacts)
        try:
            run = run_tallyscribe if reader == "tallyscribe" else run_lr51
            began, lines, stamps, said, settling = run(s, sim, folder, seconds)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if reader == "tallyscribe":
            e.check(("normal priority" in said) == (mode == "without"),
                    "a run %s the priority got: %s" % (mode, said))
        mark = sim.mark()
        sim.stop()
        made, delivered, dropped, read = reader_figures(sim, mark)
        gaps, longest = gaps_over(stamps, GAP_US)
        print(json.dumps({"mode": mode, "medium": medium, "lines": lines, "made": made,
                          "lost": dropped - began[2], "dropped_before": began[2],
                          "read": read,
                          "unlogged": None if settling is None else read - settling - lines,
                          "gaps": gaps, "longest_ms": longest / 1000,
                          "priority": said}), flush=True)


def busy_loops(count):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def measure(args):
    build_dir = args[0]
    runs = int(args[1]) if len(args) > 1 else 3
    seconds = int(args[2]) if len(args) > 2 else 30
    reader = args[3] if len(args) > 3 else "tallyscribe"
    cpus = {int(c) for c in (args[4] if len(args) > 4 else "0,1").split(",")}
    e.check(reader in ("tallyscribe", "lr51"), "no reader %r" % reader)
    e.check(os.geteuid() == 0, "the service's nice -15 and the reader's priority need root")
    os.sched_setaffinity(0, cpus)  # inherited by everything started from here
    loops = busy_loops(2)
    results = []
    try:
        for n in range(runs):
            for medium in ("tmpfs", "ext4"):
                # Alternately, and each kind first in every other round.
                for mode in (("without", "with") if n % 2 == 0 else ("with", "without")):
                    r = subprocess.run([sys.executable, os.path.abspath(__file__), "--one", build_dir,
                                        reader, mode, medium, str(seconds)],
                                       capture_output=True, text=True)
                    out = [l for l in r.stdout.splitlines() if l.startswith("{")]
                    e.check(r.returncode == 0 and out, "a run failed: %s%s" % (r.stdout, r.stderr))
                    result = json.loads(out[-1])
                    results.append(result)
                    print(out[-1], flush=True)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
    print("\n%s at %d reports/s for %d s on CPUs %s beside 2 busy loops:" %
          (reader, RATE, seconds, ",".join(map(str, sorted(cpus)))))
    for medium in ("tmpfs", "ext4"):
        for mode in ("without", "with"):
            rows = [r for r in results if r["medium"] == medium and r["mode"] == mode]
            print("%-5s %-7s lost %s of %s lines; gaps over 6 ms %s, longest %s ms" % (
                medium, mode, [r["lost"] for r in rows], [r["lines"] for r in rows],
                [r["gaps"] for r in rows], [r["longest_ms"] for r in rows]))


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "--one":
        sys.exit(e.main(lambda build: one_run(build, *sys.argv[3:6], int(sys.argv[6])),
                        sys.argv[2:3]))
    sys.exit(e.measure_main(__doc__, measure, 1, 5))
