#!/usr/bin/env python3
"""lr51 serve scraped by a real Prometheus (Debian's /usr/bin/prometheus, on a loopback
port of its own, with a configuration and a data folder of the test's own), against an
instrument of lr51-sim at 8000 reports a second:
  - after a few scrapes Prometheus holds the reading count the service counted as read
    (between the scrape before and the scrape after the service was asked);
  - the stage after `lr51 stage 3` from another process;
  - present 0 within one scrape after an unplug, 1 again after the plug;
  - the text passes `promtool check metrics`, / links /metrics;
  - a second serve on the same port is refused with one line;
  - SIGTERM ends it at once, status 0.

test_serve.py BUILD_DIR [BACKEND]: BACKEND is how lr51 reaches the instrument, "vbus"
(lr51-sim's virtual bus at 8000/s, the default) or "hidraw" (lr51-hidraw-emu's emulated
USB bus at 2000/s, through hidapi, udev and /dev/hidrawN). Exit 77 where Prometheus, or
for hidraw umockdev, is not installed."""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e"))
import lr51e2e as e  # noqa: E402

# Reports a second: lr51-sim's 8000, and on the emulated hidraw path what it serves well
# on a loaded machine.
RATES = {"vbus": 8000, "hidraw": 2000}
SCRAPE = 0.2  # s, Prometheus's scrape interval
PROMETHEUS = "/usr/bin/prometheus"
PROMTOOL = "/usr/bin/promtool"
BACKENDS = tuple(RATES)


class Bench:
    """A session without a display (lr51e2e.Session) on one backend, and the programs it
    starts with their output in files of its artifacts folder."""

    def __init__(self, build_dir, backend="vbus"):
        self.session = e.Session(build_dir, "serve", display=False, backend=backend)
        self.session.__enter__()
        self.backend = backend
        self.artifacts = self.session.artifacts
        self.children = []

    def program(self, name):
        return self.session.program(name)

    def start_sim(self, *args):
        return self.session.start_sim(*args)

    @property
    def env(self):
        """The environment of the programs that reach the instrument."""
        return self.session.instrument_env

    def start(self, args, log, env=None):
        proc = subprocess.Popen(args, stdout=open(os.path.join(self.artifacts, log + ".out"), "w"),
                                stderr=open(os.path.join(self.artifacts, log + ".err"), "w"),
                                stdin=subprocess.DEVNULL, env=env or self.env,
                                start_new_session=True)
        self.children.append(proc)
        return proc

    def text(self, log, stream="err"):
        with open(os.path.join(self.artifacts, "%s.%s" % (log, stream))) as f:
            return f.read()

    def close(self):
        for proc in self.children:
            e._stop_group(proc)
        self.session.__exit__(None, None, None)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(url, timeout=5):
    with urllib.request.urlopen(url, timeout=timeout) as r:
        return r.read().decode()


class Prometheus:
    def __init__(self, bench, target):
        folder = os.path.join(bench.artifacts, "prometheus")
        os.makedirs(folder)
        config = os.path.join(folder, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: %dms\n  scrape_timeout: %dms\n"
                    "scrape_configs:\n  - job_name: lr51\n    static_configs:\n"
                    "      - targets: ['%s']\n" % (SCRAPE * 1000, SCRAPE * 1000, target))
        # A free port, asked for once more should another program take it meanwhile.
        for _ in range(3):
            self.url = "http://127.0.0.1:%d" % free_port()
            self.proc = bench.start(
                [PROMETHEUS, "--config.file=" + config, "--storage.tsdb.path=" + folder + "/data",
                 "--web.listen-address=" + self.url[len("http://"):], "--log.level=warn"],
                "prometheus", env=bench.session.env)
            if e.wait_until(lambda: self._ready() or self.proc.poll() is not None, 60,
                            "Prometheus to be ready") and self.proc.poll() is None:
                return
        raise e.Failure("Prometheus did not start: %s" % bench.text("prometheus"))

    def _ready(self):
        try:
            return get(self.url + "/-/ready", 1).startswith("Prometheus Server is Ready")
        except OSError:
            return False

    def samples(self, expression, seconds=30):
        """The samples of `expression` over the last `seconds`: [(time, value)]."""
        query = urllib.parse.urlencode({"query": "%s[%ds]" % (expression, seconds)})
        answer = json.loads(get(self.url + "/api/v1/query?" + query))
        e.check(answer["status"] == "success", "query %s: %s" % (expression, answer))
        result = answer["data"]["result"]
        e.check(len(result) <= 1, "%s: more than one series: %s" % (expression, result))
        return [(float(t), float(v)) for t, v in result[0]["values"]] if result else []

    def samples_after(self, expression, moment, count=1):
        """The first `count` samples taken after `moment`, waited for."""
        def taken():
            later = [s for s in self.samples(expression) if s[0] > moment]
            return later[:count] if len(later) >= count else None
        return e.wait_until(taken, 30, "%d scrapes of %s" % (count, expression), SCRAPE / 4)


def read_count(sim):
    """What serve's reader of the measurement interface has read so far, as the server
    counts it, and of that how many the drop before the run took at most: lr51-sim counts
    them (reads that did not wait); the hidraw emulation cannot tell them apart, so up to
    a queue (63) and what came while the drop took it."""
    mark = sim.mark()
    sim.proc.send_signal(signal.SIGUSR1)
    sim.wait_line(r"^%s: counted$" % sim.program, 30, "its counts", mark)
    runs = []
    for _, line in sim.find(r"^%s: %s: " % (sim.program, re.escape(sim.interface(0, 0))), mark):
        m = e.STATS_LINE.match(line)
        if m and m.group(5) is not None:
            read = int(m.group(5))
            runs.append((read, int(m.group(6)) if m.group(6) is not None else None))
    e.check(runs, "%s counted no reader of %s" % (sim.program, sim.interface(0, 0)))
    read, without = max(runs)
    return read, (without, without) if without is not None else (0, 63 + 16)


def test(build_dir, backend):
    e.check(backend in BACKENDS, "no backend %r (%s)" % (backend, ", ".join(BACKENDS)))
    if not (os.access(PROMETHEUS, os.X_OK) and os.access(PROMTOOL, os.X_OK)):
        print("SKIP: Prometheus is not installed (%s, %s; scripts/setup installs the package "
              "prometheus)" % (PROMETHEUS, PROMTOOL))
        sys.exit(e.SKIP)
    bench = Bench(build_dir, backend)
    try:
        began = time.monotonic()
        lr51 = bench.program("lr51")
        sim = bench.start_sim("--stats", "--rate", str(RATES[backend]), "--light-level", "20")
        serve = bench.start([lr51, "serve", "--listen", "127.0.0.1:0", "--reconnect"], "serve")
        line = e.wait_until(lambda: bench.text("serve").strip() or serve.poll() is not None, 30,
                            "serve's first line")
        e.check(serve.poll() is None, "serve ended: %s" % bench.text("serve"))
        address = line.split("http://", 1)[1].split("/", 1)[0] if "http://" in line else ""
        e.check(line.startswith("lr51: serving FFFF0001 on http://127.0.0.1:") and
                line.endswith("/metrics"), "serve's first line: %r" % line)
        metrics = "http://%s/metrics" % address

        # The text format as promtool reads it, and the page that links it.
        text = get(metrics)
        check = subprocess.run([PROMTOOL, "check", "metrics"], input=text, capture_output=True,
                               text=True)
        e.check(check.returncode == 0, "promtool check metrics: %s%s\n%s" %
                (check.stdout, check.stderr, text))
        # simulated="true" only where the virtual bus serves the instrument.
        labels = '{serial="FFFF0001",simulated="true"}' if backend == "vbus" else '{serial="FFFF0001"}'
        e.check("lr51_instrument_present%s 1" % labels in text, text)
        e.check('href="/metrics"' in get("http://%s/" % address), "/ does not link /metrics")

        # A second one on the same port: one line, before the instrument is touched.
        second = subprocess.run([lr51, "serve", "--listen", address], capture_output=True,
                                text=True, env=bench.env, timeout=30)
        e.check(second.returncode == 1 and second.stderr ==
                "lr51: cannot listen on %s: the port is in use; give another with --listen "
                "ADDR:PORT\n" % address, "a port in use: status %d, %r" %
                (second.returncode, second.stderr))

        prometheus = Prometheus(bench, address)
        prometheus.samples_after("lr51_readings_total" + labels, 0, 3)

        # The count Prometheus scraped before and after the service told its count.
        asked = time.time()
        before = prometheus.samples("lr51_readings_total")[-1]
        read, (least, most) = read_count(sim)
        after = prometheus.samples_after("lr51_readings_total", time.time())[0]
        e.check(before[1] <= read - least and read - most <= after[1],
                "%s counted %d read (%d to %d of them before the run), Prometheus scraped %d at "
                "%.3f and %d at %.3f" % (sim.program, read, least, most, before[1], before[0],
                                          after[1], after[0]))
        e.check(after[0] - before[0] <= 3 * SCRAPE,
                "scrapes %.3f s apart around the count asked for at %.3f" %
                (after[0] - before[0], asked))

        # The stage set by another lr51 beside serve's readings.
        staged = subprocess.run([lr51, "stage", "3"], capture_output=True, text=True,
                                env=bench.env, timeout=30)
        e.check(staged.returncode == 0, "lr51 stage 3: %s" % staged.stderr)
        moment = time.time()
        e.wait_until(lambda: any(v == 3 for t, v in prometheus.samples("lr51_stage")
                                 if t > moment), 10, "lr51_stage 3 in Prometheus")

        # Unplugged: present 0 within one scrape (the first scrape after the unplug may
        # have been under way), then plugged in again.
        unplugged = time.time()
        sim.control("--unplug", 0)
        scrapes = prometheus.samples_after("lr51_instrument_present", unplugged, 2)
        e.check(scrapes[1][1] == 0, "present %g and %g in the two scrapes after the unplug" %
                (scrapes[0][1], scrapes[1][1]))
        sim.control("--plug", 0)
        plugged = time.time()
        e.wait_until(lambda: any(v == 1 for t, v in prometheus.samples("lr51_instrument_present")
                                 if t > plugged), 10, "present 1 after the plug")
        e.check("the instrument was away for" in bench.text("serve"), bench.text("serve"))

        # SIGTERM ends it at once while the instrument streams: no read waits, and the web
        # server stops without its listening thread's wait of a second (the last request
        # has just begun a new one; Prometheus, which asked every 200 ms, is gone).
        e._stop_group(prometheus.proc)
        get(metrics)
        stopped = time.monotonic()
        serve.send_signal(signal.SIGTERM)
        try:
            status = serve.wait(5)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - stopped
        e.check(status == 0, "serve ended with %r on SIGTERM: %s" % (status, bench.text("serve")))
        e.check(took < 0.5, "serve took %.3f s to end on SIGTERM" % took)
        print("lr51 serve under Prometheus: %.1f s" % (time.monotonic() - began))
    finally:
        bench.close()


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) not in (1, 2):
        print(__doc__)
        sys.exit(2)
    try:
        test(args[0], args[1] if len(args) == 2 else "vbus")
    except e.Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
    print("passed")
