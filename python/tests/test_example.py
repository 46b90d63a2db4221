"""The worked example of docs/python.md runs as it stands there against lr51-sim and
draws its picture (scripts/plot-samples makes the one the page shows the same way)."""

import os
import re
import subprocess
import sys

import pytest

from conftest import BUILD, FAST_RATE, ROOT

EXAMPLE = os.path.join(ROOT, "python", "examples", "stage_sweep.py")
PAGE = os.path.join(ROOT, "docs", "python.md")


def test_the_worked_example_is_the_pages_and_draws_its_sweep(instrument, tmp_path):
    pytest.importorskip("matplotlib", reason="python3-matplotlib draws the example")
    with open(PAGE) as page, open(EXAMPLE) as example:
        assert "```python\n%s```" % example.read() in page.read()
    instrument.start("--rate", FAST_RATE, "--light-level", 20)
    env = dict(instrument.env, PYTHONPATH=os.path.join(BUILD, "python"), MPLBACKEND="Agg")
    run = subprocess.run([sys.executable, EXAMPLE], cwd=tmp_path, env=env, capture_output=True,
                         text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert re.fullmatch(r"stage 3: mean 2\d{4}\.\d, standard deviation \d+\.\d\d\n", run.stdout)
    with open(tmp_path / "python-stage-sweep.png", "rb") as picture:
        assert picture.read(8) == b"\x89PNG\r\n\x1a\n"
