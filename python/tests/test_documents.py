"""What lr51 prints as JSON, the script gets as the same dicts; dark offsets come from the
records lr51 dark stores, levels from the instrument's own stage table."""

import json
import os

import numpy

from conftest import FAST_RATE

import lumenrider51 as lr


def test_instruments_info_and_stats_are_the_documents_of_lr51(instrument):
    instrument.start("--rate", FAST_RATE, "--serial", "0001A2B3", "--instruments", 2)
    assert lr.instruments() == instrument.lr51_json("list", "--json")["instruments"]
    with lr.open(serial="0001a2b4") as inst:
        assert inst.serial == "0001A2B4"
        assert inst.info == instrument.lr51_json("--serial", "0001A2B4", "info", "--json")
        figures = inst.stats(samples=4000, stage=2)
    lr51s = instrument.lr51_json("--serial", "0001A2B4", "stats", "--samples", 4000, "--stage", 2,
                                 "--json")
    assert [list(row) for row in figures["stages"]] == [list(row) for row in lr51s["stages"]]
    assert figures["serialNumber"] == "0001A2B4" and figures["stages"][0]["count"] == 4000
    assert figures["stages"][0]["stage"] == 2 and 1900 < figures["stages"][0]["mean"] < 2100


def test_dark_readings_are_those_of_the_record_lr51_dark_stored(instrument):
    # The sensor covered: a hundredth of a count at stage 0, a thousand at stage 5.
    instrument.start("--rate", FAST_RATE, "--light-level", 0.01)
    status, _, err = instrument.lr51("dark", "--yes", "--samples", 100)
    assert status == 0, err
    folder = os.path.join(instrument.env["XDG_CONFIG_HOME"], "lumenrider51")
    (name,) = os.listdir(folder)
    with open(os.path.join(folder, name)) as f:
        record = json.load(f)
    with lr.open() as inst:
        r = inst.read(2000, dark=True, stage=3)
        figures = inst.stats(1000, dark=True, stage=3)
    offset = record["stages"][3]["mean"]  # some 10 counts
    assert offset > 5
    assert r.dark_record == figures["darkRecord"] == name
    assert (r.stages == 3).all()
    assert numpy.array_equal(r.corrected, r.values - offset)
    assert figures["stages"][0]["dark"] == offset


def test_auto_range_gives_each_reading_its_level_on_the_instruments_stage_table(instrument):
    # 20 counts at stage 0: the run climbs a stage each quarter second up to stage 3.
    instrument.start("--rate", 4000, "--light-level", 20)
    with lr.open() as inst:
        inst.stage = 0
        exponents = [row["exponent"] for row in inst.info["stages"]]
        r = inst.read(duration=1.5, auto_range=True)
    assert r.stages[0] == 0 and r.stages[-1] == 3
    assert (numpy.diff(r.stages) >= 0).all()
    factors = 10.0 ** numpy.array(exponents)[r.stages]
    assert numpy.array_equal(r.level, r.values / factors)
