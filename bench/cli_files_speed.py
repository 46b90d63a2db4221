#!/usr/bin/env python3
"""What a user waits for in lr51 plot and lr51 convert, each beside its limit, measured in
one run on files this script writes:

  plot, unpinned / pinned   lr51 plot of an lr51 log of 1M readings, free to use every
                            CPU / pinned to one (taskset): Qt's raster engine, painting
                            off its pool's threads, handed its spans to them and waited
                            (limit 1.2)
  plot, 10M / 1M            the same for 10M readings over 1M (limit 12)
  convert / iconv           lr51 convert of a 100 MB Tallyscribe log to standard output
                            over iconv -f UTF-16LE -t UTF-8 of the same file (limit 3),
                            with the peak memory of each

Each figure is the median of REPS runs, the two sides of a ratio alternating.

usage: python3 bench/cli_files_speed.py [BUILD_DIR] [--reps N] [--smoke]
       (--smoke: files of a hundredth the size, one run each; the figures mean nothing,
       only that every command works, as scripts/bench-smoke runs it)
"""

import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_lr51_log(path, readings):
    rng = random.Random(1)
    with open(path, "w") as f:
        f.write("utc_time,elapsed_s,index,stage,value,saturated\n")
        chunk = []
        for i in range(readings):
            s = i // 1000
            chunk.append("2025-03-07T%02d:%02d:%02d.%03dZ,%d.%06d,%d,0,%d,0\n" % (
                (13 + s // 3600) % 24, (s // 60) % 60, s % 60, i % 1000, s, (i % 1000) * 1000,
                i, 20 + (i // 7919) % 7 + rng.randrange(3)))
            if len(chunk) == 100000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))


def write_tallyscribe_log(path, lines):
    rng = random.Random(2)
    with open(path, "wb") as f:
        f.write("3\r\n".encode("utf-16-le"))
        chunk = []
        for i in range(lines):
            s = i // 1000
            chunk.append("%02d:%02d:%02d.%03d;%d\r\n" % ((14 + s // 3600) % 24, (s // 60) % 60,
                                                         s % 60, i % 1000, rng.randrange(65536)))
            if len(chunk) == 100000:
                f.write("".join(chunk).encode("utf-16-le"))
                chunk = []
        f.write("".join(chunk).encode("utf-16-le"))


def run(args):
    """Wall seconds and peak resident kB of one run (GNU time's, which counts the program
    alone: the rusage of a child of this script holds its own size before the exec)."""
    with tempfile.NamedTemporaryFile("r") as peak:
        began = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + args,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        took = time.monotonic() - began
        if done.returncode != 0:
            sys.exit("cli_files_speed: %s failed (status %d): %s" % (
                " ".join(args), done.returncode, done.stderr.decode(errors="replace")))
        return took, int(peak.read().split()[-1])


def plot(lr51, log, picture, pin=None):
    if os.path.exists(picture):
        os.remove(picture)
    prefix = ["taskset", "-c", str(pin)] if pin is not None else []
    return run(prefix + [lr51, "plot", log, "-o", picture])


def count(n):
    return "%dM" % (n // 1000000) if n % 1000000 == 0 else "%dk" % (n // 1000)


def median(values):
    return statistics.median(values)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    smoke = "--smoke" in sys.argv
    reps = 1 if smoke else 5
    if "--reps" in sys.argv:
        reps = int(sys.argv[sys.argv.index("--reps") + 1])
        args = [a for a in args if a != str(reps)]
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
    lr51 = os.path.join(build, "cli", "lr51")
    scale = 100 if smoke else 1
    work = tempfile.mkdtemp(prefix="lr51-files-speed-")
    try:
        million = os.path.join(work, "1m.csv")
        ten = os.path.join(work, "10m.csv")
        tally = os.path.join(work, "tallyscribe.csv")
        few = 1000000 // scale
        write_lr51_log(million, few)
        write_lr51_log(ten, 10 * few)
        write_tallyscribe_log(tally, 2700000 // scale)  # 100 MB of UTF-16LE
        picture = os.path.join(work, "plot.png")
        # The CPU a pinned run takes: the last this process may use.
        cpu = sorted(os.sched_getaffinity(0))[-1]

        unpinned, pinned, tens = [], [], []
        for _ in range(reps):
            unpinned.append(plot(lr51, million, picture)[0])
            pinned.append(plot(lr51, million, picture, cpu)[0])
            tens.append(plot(lr51, ten, picture)[0])
        iconv, convert, iconv_kb, convert_kb = [], [], [], []
        for _ in range(reps):
            t, kb = run(["iconv", "-f", "UTF-16LE", "-t", "UTF-8", tally])
            iconv.append(t)
            iconv_kb.append(kb)
            t, kb = run([lr51, "convert", tally])
            convert.append(t)
            convert_kb.append(kb)

        size_mb = os.path.getsize(tally) / 1e6
        rows = [
            ("plot %s readings, unpinned / pinned to CPU %d" % (count(few), cpu),
             "%.3f s / %.3f s" % (median(unpinned), median(pinned)),
             median(unpinned) / median(pinned), 1.2),
            ("plot %s readings / %s" % (count(10 * few), count(few)), "%.3f s / %.3f s" % (median(tens), median(unpinned)),
             median(tens) / median(unpinned), 12.0),
            ("convert %.0f MB / iconv" % size_mb,
             "%.3f s (%d MB) / %.3f s (%d MB)" % (median(convert), max(convert_kb) // 1024,
                                                    median(iconv), max(iconv_kb) // 1024),
             median(convert) / median(iconv), 3.0),
        ]
        print("%-46s %-34s %7s %6s" % ("figure (median of %d)" % reps, "times", "ratio", "limit"))
        within = True
        for what, times, ratio, limit in rows:
            print("%-46s %-34s %7.2f %6.1f" % (what, times, ratio, limit))
            within = within and ratio <= limit
        if smoke:
            print("cli_files_speed: smoke run, figures not judged")
            return 0
        print("cli_files_speed: %s" % ("every figure within its limit" if within
                                       else "a figure beyond its limit"))
        return 0 if within else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
