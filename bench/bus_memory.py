#!/usr/bin/env python3
"""The memory of lr51-sim beside short clients. It serves one instrument on a private
runtime folder (with --stats when asked); PAIRS times (default 3000) `lr51 info` and then
`lr51 stage 2` run, one after the other, as a loop of a script would. Prints the service's
resident memory (VmRSS) before the first pair and after every fifth of them.

usage: bus_memory.py BUILD_DIR [PAIRS [--stats]]
"""

import os
import subprocess
import sys
import time

from private_sim import PrivateSim


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def measure(build_dir, pairs, stats):
    with PrivateSim(build_dir, *(["--stats"] if stats else [])) as sim:
        lr51 = sim.program("lr51")
        began = time.monotonic()
        print("lr51-sim%s, %d pairs of lr51 info and lr51 stage 2:" % (" --stats" if stats else "",
                                                                       pairs))
        print("  before: %.1f MB" % (resident_kib(sim.proc.pid) / 1024))
        failed = 0
        for pair in range(1, pairs + 1):
            for args in (["info"], ["stage", "2"]):
                if subprocess.run([lr51] + args, env=sim.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode != 0:
                    failed += 1
            if pair % max(1, pairs // 5) == 0 or pair == pairs:
                print("  after %6d pairs (%4.0f s): %.1f MB" %
                      (pair, time.monotonic() - began, resident_kib(sim.proc.pid) / 1024))
        print("  commands that failed: %d" % failed)
        return failed == 0


def main(argv):
    args = [a for a in argv if a != "--stats"]
    if not 1 <= len(args) <= 2:
        print(__doc__)
        return 2
    pairs = int(args[1]) if len(args) > 1 else 3000
    return 0 if measure(os.path.abspath(args[0]), pairs, "--stats" in argv) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
