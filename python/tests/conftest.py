"""What the tests of lumenrider51 share: an instrument server on a runtime folder of the
test's own, lr51 beside the script, and the server's counts of what each reader took.

One test, two backends: the `instrument` fixture serves the instrument on the backend
LR51_PYTHON_BACKEND names, "vbus" (lr51-sim's virtual bus, the default) or "hidraw"
(lr51-hidraw-emu's emulated USB bus, found through hidapi, udev and /dev/hidrawN). On the
hidraw backend the test process is itself the program under test: it runs under
umockdev's preload from its start (CTest's python.*.hidraw cases set LD_PRELOAD), and the
fixture points the preload at each test's emulation (UMOCKDEV_DIR).
"""

import json
import os
import signal
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.path.abspath(os.environ.get("LR51_BUILD_DIR") or os.path.join(ROOT, "build"))
sys.path.insert(0, os.path.join(ROOT, "e2e"))
import lr51e2e  # noqa: E402

BACKEND = os.environ.get("LR51_PYTHON_BACKEND", "vbus")
# The fastest rate a test reads at: every call on an emulated node is a round trip to the
# emulator, which serves one reader some 7500 reports a second on a quiet machine and far
# fewer beside a loaded test run (the emulation's own tests read at 2000).
FAST_RATE = {"vbus": 8000, "hidraw": 2000}[BACKEND]
# What a run's drop of waiting reports takes on an emulated node, counted there as read:
# the queue, and what arrives while the drop goes on.
MOST_DROPPED_BEFORE_RUN = 63 + 16


def under_preload():
    with open("/proc/self/maps") as maps:
        return "libumockdev-preload" in maps.read()


class Instrument:
    """A simulated instrument served to the test, and lr51 beside the script."""

    def __init__(self, session, monkeypatch):
        self.session = session
        self.monkeypatch = monkeypatch
        self.sim = None
        self.backend = session.backend

    @property
    def env(self):
        """The environment of a program that uses the instrument (lr51, a script)."""
        return self.session.instrument_env

    @property
    def runtime(self):
        return self.session.runtime

    def start(self, *args):
        """The backend's server with these options (and --stats); its ready line awaited."""
        self.sim = self.session.start_sim("--stats", *[str(a) for a in args])
        if "UMOCKDEV_DIR" in self.env:
            self.monkeypatch.setenv("UMOCKDEV_DIR", self.env["UMOCKDEV_DIR"])
        return self

    def control(self, *args):
        self.sim.control(*args)

    def reads(self):
        """(read, of them without waiting) of every opener of the measurement interface so
        far, as the server counts them."""
        mark = self.sim.mark()
        self.sim.proc.send_signal(signal.SIGUSR1)
        self.sim.wait_line(r": counted$", 30, "its counts", mark)
        found = []
        for _, line in self.sim.find(r": \d+ reports made", mark):
            m = lr51e2e.STATS_LINE.match(line)
            if m and m.group(1) == self.sim.interface() and m.group(5) is not None:
                found.append((int(m.group(5)), int(m.group(6) or 0)))
        return found

    def readings_of_runs(self):
        """What the reader that read most took as readings of its runs: all it read but,
        on the virtual bus, the reports dropped before each run began (taken without
        waiting; the emulated nodes count those as read)."""
        return max((read - without for read, without in self.reads()), default=0)

    def check_runs_hold(self, held, runs=1):
        """The readings the script holds of its `runs` runs are every reading the server
        handed to its reader for them: exactly, on the virtual bus; on the emulated nodes,
        which do not tell the drop before a run from its reads, up to what a drop takes
        more for each run."""
        read = self.readings_of_runs()
        if self.backend == "vbus":
            assert read == held, "the service handed out %d, the script holds %d" % (read, held)
        else:
            assert held <= read <= held + MOST_DROPPED_BEFORE_RUN * runs, \
                "%d read, %d held" % (read, held)

    def lr51(self, *args, timeout=60):
        """lr51 run beside the script: (status, standard output, standard error)."""
        r = subprocess.run([self.session.program("lr51")] + [str(a) for a in args],
                           env=self.env, capture_output=True, text=True, timeout=timeout,
                           stdin=subprocess.DEVNULL)
        return r.returncode, r.stdout, r.stderr

    def lr51_message(self, *args):
        """The one line lr51 fails with, without its "lr51: "."""
        status, _, err = self.lr51(*args)
        assert status == 1 and err.startswith("lr51: "), (status, err)
        return err[len("lr51: "):].rstrip("\n")

    def lr51_json(self, *args):
        status, out, err = self.lr51(*args)
        assert status == 0, err
        return json.loads(out)


@pytest.fixture
def instrument(request, tmp_path, monkeypatch):
    """A place for an instrument, started with instrument.start(options): the script and
    lr51 find it there and nowhere else (a runtime folder and a configuration folder of
    the test's own)."""
    if BACKEND == "hidraw" and not under_preload():
        pytest.skip("the hidraw backend needs the test run under "
                    "LD_PRELOAD=libumockdev-preload.so.0 (ctest -L hidraw)")
    session = lr51e2e.Session(BUILD, "python." + request.node.name, display=False,
                              artifacts=str(tmp_path / "artifacts"), backend=BACKEND)
    try:
        session.__enter__()
    except SystemExit as skipped:
        pytest.skip("the %s backend is not built (umockdev missing): %s" % (BACKEND, skipped))
    try:
        config = str(tmp_path / "config")
        for env in (session.env, session.instrument_env):
            env["XDG_CONFIG_HOME"] = config
        monkeypatch.setenv("XDG_RUNTIME_DIR", session.runtime)
        monkeypatch.setenv("XDG_CONFIG_HOME", config)
        yield Instrument(session, monkeypatch)
    finally:
        session.__exit__(None, None, None)
