#!/usr/bin/env python3
"""A burst of connections beside a running log. lr51-sim serves one instrument at RATE
reports/s (default 20000) on a private runtime folder; `lr51 log --time SECONDS` (default
10) runs, and once it has logged for a second CONNECTIONS sockets (default 5000) connect
to the service at once, each asks for the listing, takes its answer (or the refusal of
those beyond the most it serves) and closes. Prints the log's exit status, its message,
its lines, and what the service made, delivered, dropped for the log's interface and its
reader read. The burst must cost the log nothing: no report dropped, status 0.

usage: bus_burst.py BUILD_DIR [CONNECTIONS [RATE [SECONDS]]]
"""

import os
import re
import resource
import select
import socket
import subprocess
import sys
import time

from private_sim import PrivateSim

LIST_REQUEST = b"\x01\x00\x01"  # a frame of one byte: the listing's request


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise SystemExit("timed out waiting for " + what)
        time.sleep(0.01)


def burst(path, count):
    """Connects `count` sockets as fast as the service takes them, asks each for the
    listing and reads its answer; how many got one, and how long it all took."""
    began = time.monotonic()
    waiting, connected = [], []
    for _ in range(count):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        waiting.append(s)
    deadline = began + 30
    while waiting and time.monotonic() < deadline:
        again = []
        for s in waiting:
            try:
                s.connect(path)
                connected.append(s)
            except (BlockingIOError, InterruptedError):
                again.append(s)  # the backlog is full: later
            except OSError:
                s.close()
        waiting = again
    for s in waiting:
        s.close()
    for s in connected:
        try:
            s.send(LIST_REQUEST)
        except OSError:
            pass
    answered = 0
    open_ = {s.fileno(): s for s in connected}
    poller = select.poll()
    for fd in open_:
        poller.register(fd, select.POLLIN)
    while open_ and time.monotonic() < deadline:
        for fd, _ in poller.poll(1000):
            s = open_.pop(fd)
            poller.unregister(fd)
            try:
                if s.recv(65536):
                    answered += 1
            except OSError:
                pass
            s.close()
    for s in open_.values():
        s.close()
    return answered, time.monotonic() - began


def measure(build_dir, connections, rate, seconds):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, connections + 64), hard))
    with PrivateSim(build_dir, "--rate", str(rate), "--stats", prefix="lr51-burst-") as sim:
        log_path = os.path.join(sim.runtime, "log.csv")
        err_path = os.path.join(sim.runtime, "log.err")
        log = subprocess.Popen([sim.program("lr51"), "log", "--time", "%ds" % seconds, "-o",
                                log_path], env=sim.env, stderr=open(err_path, "w"))
        wait_for(lambda: os.path.exists(log_path) and os.path.getsize(log_path) > rate * 40, 10,
                 "the log's first second")
        answered, took = burst(sim.socket, connections)
        status = log.wait()
        text = sim.stop()
        lines = open(log_path, "rb").read().count(b"\n") - 1
        line = r"MI_00: (\d+) reports made, (\d+) delivered, (\d+) dropped, (\d+) read"
        runs = [tuple(int(n) for n in m) for m in re.findall(line, text)]
        made, delivered, dropped, read = max(runs, key=lambda r: r[3])
        print("%d connections at once beside lr51 log --time %ds at %d reports/s: %d answered "
              "within %.2f s" % (connections, seconds, rate, answered, took))
        print("lr51 log: exit status %d, %d lines; %s" %
              (status, lines, open(err_path).read().strip() or "(nothing on standard error)"))
        print("the log's interface: %d reports made, %d delivered, %d dropped, %d read" %
              (made, delivered, dropped, read))
        return dropped == 0 and status == 0


def main(argv):
    if not 1 <= len(argv) <= 4:
        print(__doc__)
        return 2
    numbers = [int(a) for a in argv[1:]]
    connections, rate, seconds = (numbers + [5000, 20000, 10][len(numbers):])[:3]
    return 0 if measure(os.path.abspath(argv[0]), connections, rate, seconds) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
