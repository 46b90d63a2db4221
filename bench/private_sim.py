"""lr51-sim serving on a runtime folder of its own, for the measuring scripts beside the
bus: started with the given options, ready when this returns, stopped (SIGINT, so it
prints its counts) and its folder removed at the end of the `with` block."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


class PrivateSim:
    def __init__(self, build_dir, *options, prefix="lr51-bench-"):
        self.build_dir = build_dir
        self.options = list(options)
        self.prefix = prefix

    def program(self, name):
        """The path of a program of the build: lr51-sim or lr51."""
        sub = {"lr51-sim": ("sim", "service"), "lr51": ("cli",)}[name]
        return os.path.join(self.build_dir, *sub, name)

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix=self.prefix)
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.out = os.path.join(self.runtime, "sim.out")
        self.socket = os.path.join(self.runtime, "lumenrider51", "bus.sock")
        self.proc = subprocess.Popen([self.program("lr51-sim")] + self.options, env=self.env,
                                     stdout=open(self.out, "w"), stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while "ready" not in self.text():
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.__exit__(None, None, None)
                raise SystemExit("lr51-sim did not start: " + self.text())
            time.sleep(0.01)
        return self

    def text(self):
        """What lr51-sim printed so far."""
        with open(self.out) as out:
            return out.read()

    def stop(self):
        """Interrupts the service (it prints its counts) and waits for it; its output."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.text()

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)
