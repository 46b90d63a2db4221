#!/usr/bin/env python3
"""lr51 serve beside lr51 log --every 1s, both at once on one instrument of lr51-sim at
8000 reports a second, for SECONDS (default 60): the CPU time of each (user + system,
from /proc), and the time of a scrape of /metrics while serve measures, once a second
(as curl sees it, connection included: time_total, and as the exposer counts it itself:
exposer_request_latencies, in microseconds).

usage: serve_beside_log.py BUILD_DIR [SECONDS]
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import lr51e2e as e  # noqa: E402
import test_serve as t  # noqa: E402

RATE = 8000


def scrape(url):
    """The scrape's time as curl took it (as Prometheus asks: gzip accepted), and the text."""
    r = subprocess.run(["curl", "-s", "--compressed", "-w", "\n%{time_total}", url],
                       capture_output=True, text=True, timeout=10)
    e.check(r.returncode == 0, "curl %s: %s" % (url, r.stderr))
    text, took = r.stdout.rsplit("\n", 1)
    return float(took), text


def figure(text, name):
    m = re.search(r"^%s(?:\{[^}]*\})? (\S+)$" % re.escape(name), text, re.M)
    e.check(m, "no %s in\n%s" % (name, text))
    return float(m.group(1))


def measure(args):
    build_dir = args[0]
    seconds = float(args[1]) if len(args) > 1 else 60.0
    bench = t.Bench(build_dir)
    try:
        lr51 = bench.program("lr51")
        bench.start_sim("--stats", "--rate", str(RATE), "--light-level", "20")
        serve = bench.start([lr51, "serve", "--listen", "127.0.0.1:0"], "serve")
        line = e.wait_until(lambda: bench.text("serve").strip(), 30, "serve's first line")
        url = line.split(" on ", 1)[1]
        log = bench.start([lr51, "log", "--continuous", "--every", "1s"], "log")
        time.sleep(1)  # both past their start
        cpu0 = {p.pid: e.cpu_seconds(p.pid) for p in (serve, log)}
        began = time.monotonic()
        times = []
        _, text = scrape(url)
        served0 = (figure(text, "exposer_request_latencies_sum"),
                   figure(text, "exposer_request_latencies_count"))
        readings0 = figure(text, "lr51_readings_total")
        while time.monotonic() - began < seconds:
            time.sleep(1)
            took, text = scrape(url)
            times.append(took)
        cpu = {p.pid: e.cpu_seconds(p.pid) - cpu0[p.pid] for p in (serve, log)}
        readings = figure(text, "lr51_readings_total") - readings0
        served = ((figure(text, "exposer_request_latencies_sum") - served0[0]) /
                  (figure(text, "exposer_request_latencies_count") - served0[1]))
        for proc in (serve, log):
            proc.send_signal(signal.SIGINT)
            proc.wait(10)
        times.sort()
        print("%.0f s at %d reports/s, both on one instrument" % (seconds, RATE))
        print("lr51 serve: CPU %.2f s, %.2f us per reading (%d readings), one scrape a second"
              % (cpu[serve.pid], cpu[serve.pid] / readings * 1e6, readings))
        print("lr51 log --every 1s: CPU %.2f s" % cpu[log.pid])
        print("ratio serve / log: %.2f (goal: within 1.2)" % (cpu[serve.pid] / cpu[log.pid]))
        print("scrape of /metrics as curl sees it: median %.3f ms, largest %.3f ms "
              "(%d scrapes); as the exposer counts it: %.3f ms on average (goal: under 1 ms)" %
              (times[len(times) // 2] * 1e3, times[-1] * 1e3, len(times), served / 1e3))
        return cpu[serve.pid] <= 1.2 * cpu[log.pid] and times[len(times) // 2] < 1e-3
    finally:
        bench.close()


if __name__ == "__main__":
    sys.exit(e.measure_main(__doc__, measure, 1, 2))
