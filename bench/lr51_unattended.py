#!/usr/bin/env python3
"""Figures of lr51's unattended runs against lr51-sim, each on a runtime folder of its own:

  every      lr51 log --every 1s beside a plain lr51 log, one instrument at RATE reports/s
             (default 8000) for SECONDS (default 60): bytes per hour of each output, and
             CPU time per reading (utime + stime from /proc/<pid>/stat) of each
  reconnect  lr51 log --reconnect at RATE (default 8000), CYCLES (default 5) times
             unplugged for 2 s and plugged (lr51-sim --unplug/--plug): from the plug to
             the first row after it, and per return the reports the service sent to
             lr51's new interface against the rows written and the 200 settling reports
  autorange  lr51 log --auto-range while lr51-sim --set-light steps over six decades and
             back, at 1000 reports/s, each level held HOLD s (default 3): the stage
             switches, saturated rows, and any switch back on a steady level
  all        the three

usage: lr51_unattended.py BUILD_DIR [every|reconnect|autorange|all] [NUMBER...]
       (KEEP_DIR=folder keeps the CSV files of the runs there)
"""

import csv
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



class Bench:
    """A runtime folder, lr51-sim on it, and the lr51 runs started against it."""

    def __init__(self, build, *sim_args):
        self.build = build
        self.folder = tempfile.mkdtemp(prefix="lr51-unattended-")
        os.chmod(self.folder, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.folder,
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.sim_out = open(os.path.join(self.folder, "sim.out"), "w+")
        self.sim = subprocess.Popen([self.program("sim/service/lr51-sim"), "--stats"] + list(sim_args),
                                    stdout=self.sim_out, stderr=subprocess.STDOUT, env=self.env)
        self.wait_for(lambda: "ready" in self.sim_text(), 20, "lr51-sim to be ready")

    def program(self, relative):
        return os.path.join(self.build, relative)

    def path(self, name):
        return os.path.join(self.folder, name)

    def sim_text(self):
        self.sim_out.flush()
        with open(self.sim_out.name) as f:
            return f.read()

    @staticmethod
    def wait_for(condition, timeout, what):
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end:
                raise RuntimeError("timed out waiting for " + what)
            time.sleep(0.01)

    def control(self, *args):
        subprocess.run([self.program("sim/service/lr51-sim")] + list(args), env=self.env, check=True)

    def lr51(self, *args, err=None):
        return subprocess.Popen([self.program("cli/lr51")] + list(args), env=self.env,
                                stdout=subprocess.DEVNULL,
                                stderr=open(err, "w") if err else subprocess.DEVNULL)

    def stop_sim(self):
        """Stops the service: for each measurement interface opened, in order, the reports
        it made for it, delivered, dropped (the queue full) and the reader read."""
        self.sim.send_signal(signal.SIGINT)
        self.sim.wait(30)
        line = r"MI_00: (\d+) reports made, (\d+) delivered, (\d+) dropped, (\d+) read"
        return [tuple(int(n) for n in m) for m in re.findall(line, self.sim_text())]

    def close(self):
        # KEEP_DIR=folder keeps the runs' files there (for lr51 plot).
        keep = os.environ.get("KEEP_DIR")
        if keep:
            os.makedirs(keep, exist_ok=True)
            for name in os.listdir(self.folder):
                if name.endswith(".csv"):
                    shutil.copy(os.path.join(self.folder, name), keep)
        if self.sim.poll() is None:
            self.sim.kill()
            self.sim.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def every(build, seconds=60, rate=8000):
    b = Bench(build, "--rate", str(rate))
    try:
        plain, interval = b.path("plain.csv"), b.path("every.csv")
        runs = {"log": b.lr51("log", "--continuous", "-o", plain),
                "log --every 1s": b.lr51("log", "--continuous", "--every", "1s", "-o", interval)}
        began = time.monotonic()
        time.sleep(seconds)
        cpu = {name: e.cpu_seconds(p.pid) for name, p in runs.items()}
        wall = time.monotonic() - began
        for p in runs.values():
            p.send_signal(signal.SIGINT)
            p.wait(30)
        readings = {"log": len(rows(plain)),
                    "log --every 1s": sum(int(r["count"]) for r in rows(interval))}
        print("every: %d s at %d reports/s, both runs on one instrument at once" % (seconds, rate))
        for name, path in (("log", plain), ("log --every 1s", interval)):
            size = os.path.getsize(path)
            print("  %-15s %10d readings  %11d bytes = %12.0f bytes per hour  CPU %.2f s = %.2f us per reading"
                  % (name, readings[name], size, size / wall * 3600, cpu[name],
                     cpu[name] / readings[name] * 1e6))
    finally:
        b.close()


def reconnect(build, cycles=5, rate=8000):
    b = Bench(build, "--rate", str(rate))
    try:
        out, err = b.path("reconnect.csv"), b.path("reconnect.err")
        run = b.lr51("log", "--continuous", "--reconnect", "-o", out, err=err)
        b.wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 100000, 20, "rows")
        plugged = []
        for _ in range(cycles):
            time.sleep(1)
            b.control("--unplug", "0")
            time.sleep(2)
            b.control("--plug", "0")
            plugged.append(time.time())
            time.sleep(2)
        run.send_signal(signal.SIGINT)
        run.wait(30)
        # The interfaces lr51 read from (probes read nothing).
        sent = [f for f in b.stop_sim() if f[3] > 0]
        table = rows(out)
        # The rows from each return on, split at the rows that carry a gap.
        parts, firsts = [[]], []
        for r in table:
            if r["gap_s"]:
                parts.append([])
                firsts.append(r)
            parts[-1].append(r)
        print("reconnect: %d unplug/plug cycles at %d reports/s, %d rows" % (cycles, rate, len(table)))
        with open(err) as f:
            print("  standard error: " + " | ".join(l.strip() for l in f))
        for k, first in enumerate(firsts):
            t = time.mktime(time.strptime(first["utc_time"][:19], "%Y-%m-%dT%H:%M:%S")) - time.timezone
            t += float(first["utc_time"][19:-1])
            made, delivered, dropped, read = sent[k + 1] if k + 1 < len(sent) else (0, 0, 0, 0)
            kept = len(parts[k + 1])
            last = k + 1 == len(firsts)
            print("  return %d: first row %.3f s after the plug; gap %s s; the new interface: "
                  "%d made, %d dropped, %d read: %d rows + 200 settling + %d lost%s"
                  % (k + 1, t - plugged[k], first["gap_s"], made, dropped, read, kept,
                     read - kept - 200,
                     " (%d made after Ctrl-C ended the run)" % (made - read) if last else ""))
        made, delivered, dropped, read = sent[0]
        print("  first interface: %d made, %d dropped, %d read, %d rows (the run drops what waited "
              "in the queue when it began, at most 63)" % (made, dropped, read, len(parts[0])))
    finally:
        b.close()


def autorange(build, hold=3.0):
    b = Bench(build, "--rate", "1000", "--light-level", "0.05")
    try:
        out, err = b.path("autorange.csv"), b.path("autorange.err")
        run = b.lr51("log", "--continuous", "--auto-range", "-o", out, err=err)
        b.wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 1000, 20, "rows")
        levels = [0.05, 0.5, 5, 50, 500, 5000, 50000, 5000, 500, 50, 5, 0.5, 0.05]
        marks = []
        for level in levels:
            marks.append((time.time(), level))
            b.control("--set-light", repr(level))
            time.sleep(hold)
        run.send_signal(signal.SIGINT)
        run.wait(30)
        table = rows(out)
        switches, saturated, back = [], 0, 0
        for previous, r in zip(table, table[1:]):
            if r["stage"] != previous["stage"]:
                switches.append((previous, r))
        for i, r in enumerate(table):
            if r["saturated"] == "1":
                saturated += 1
                # Only a row that made the run switch down may be saturated.
                nxt = table[i + 1] if i + 1 < len(table) else None
                if nxt is None or int(nxt["stage"]) != int(r["stage"]) - 1:
                    print("  saturated row not followed by a switch down: " + ",".join(r.values()))
        # A switch back: one followed by the opposite one while the light stayed.
        for (a, b_), (c, d) in zip(switches, switches[1:]):
            up1 = int(b_["stage"]) > int(a["stage"])
            up2 = int(d["stage"]) > int(c["stage"])
            if up1 != up2:
                t1 = float(b_["elapsed_s"])
                t2 = float(d["elapsed_s"])
                same_level = not any(t1 < m - marks[0][0] < t2 for m, _ in marks)
                if same_level:
                    back += 1
        print("autorange: light levels %s, %g s each, %d rows" % (levels, hold, len(table)))
        print("  %d stage switches: %s" % (len(switches), " ".join(
            "%s>%s" % (a["stage"], c["stage"]) for a, c in switches)))
        print("  saturated rows: %d, each the reading that made the run switch down" % saturated)
        print("  switches back on a steady level: %d" % back)
        lv = {}
        for r in table:
            if r["saturated"] == "0" and int(r["value"]) >= 4000:
                lv.setdefault(r["stage"], []).append(float(r["level"]))
        for stage in sorted(lv):
            print("  stage %s: level %.4g .. %.4g" % (stage, min(lv[stage]), max(lv[stage])))
        with open(err) as f:
            print("  standard error: " + " | ".join(l.strip() for l in f))
    finally:
        b.close()


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    what = args[1] if len(args) > 1 else "all"
    numbers = [float(a) for a in args[2:]]
    if what in ("every", "all"):
        every(args[0], *[int(n) for n in numbers[:2]])
    if what in ("reconnect", "all"):
        reconnect(args[0], *[int(n) for n in numbers[:2]])
    if what in ("autorange", "all"):
        autorange(args[0], *numbers[:1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
