"""What the tests of lumenrider51 share: an instrument service on a runtime folder of the
test's own, lr51 beside the script, and the service's counts of what each reader took.

The backend is a parameter of the `instrument` fixture: the virtual bus (lr51-sim) now;
the emulated hidraw path joins it where the build has one.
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

BACKENDS = ["vbus"]


class Instrument:
    """A simulated instrument served to the test, and lr51 beside the script."""

    def __init__(self, place):
        self.place = place
        self.sim = None

    def start(self, *args):
        """lr51-sim with these options (and --stats); its ready line awaited."""
        self.sim = self.place.start_sim("--stats", *args)
        return self

    def control(self, *args):
        self.sim.control(*args)

    def reads(self, suffix="MI_00"):
        """(read, of them without waiting) of every opener of the measurement interface so
        far, as the service counts them."""
        mark = self.sim.mark()
        self.sim.proc.send_signal(signal.SIGUSR1)
        self.sim.wait_line(r"^lr51-sim: counted$", 30, "its counts", mark)
        found = []
        for _, line in self.sim.find(r"^lr51-sim: .+: \d+ reports made", mark):
            m = lr51e2e.STATS_LINE.match(line)
            if m and m.group(1).endswith(suffix) and m.group(5) is not None:
                found.append((int(m.group(5)), int(m.group(6))))
        return found

    def readings_of_runs(self):
        """What the reader that read most took as readings of its runs: all it read but
        the reports dropped before each run began (taken without waiting)."""
        return max(read - without for read, without in self.reads())

    def lr51(self, *args, timeout=60):
        """lr51 run beside the script: (status, standard output, standard error)."""
        r = subprocess.run([self.place.program("lr51")] + [str(a) for a in args],
                           env=self.place.env, capture_output=True, text=True, timeout=timeout,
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


@pytest.fixture(params=BACKENDS)
def instrument(request, tmp_path, monkeypatch):
    """A place for an instrument, started with instrument.start(options): the script and
    lr51 find it there and nowhere else (a runtime folder and a configuration folder of
    the test's own)."""
    with lr51e2e.Runtime(BUILD, str(tmp_path)) as place:
        for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
            monkeypatch.setenv(name, place.env[name])
        yield Instrument(place)
