"""Every failure raises the exception of its case with the words lr51 has for the same
case, got from lr51 itself beside the script."""

import fcntl
import os

import pytest

import lumenrider51 as lr

# (lr51-sim's options or None for no service, what the script does, the exception, the
# lr51 command that meets the same case)
CASES = [
    (None, lambda: lr.open(), lr.InstrumentNotFound, ["info"]),
    ((), lambda: lr.open(serial="1A2B3C4D"), lr.InstrumentNotFound,
     ["--serial", "1A2B3C4D", "info"]),
    (("--instruments", 2), lambda: lr.open(), lr.InstrumentNotFound, ["info"]),
    (("--refuse", "stage"), lambda: setattr(lr.open(), "stage", 3), lr.Refused, ["stage", 3]),
    (("--refuse-startup",), lambda: lr.open().set_startup_stage(3), lr.Refused,
     ["stage", 3, "--startup"]),
    (("--refuse", "stage"), lambda: lr.open().read(10, stage=2), lr.Refused,
     ["log", "--samples", 10, "--stage", 2]),
    (("--unanswered", "read-config"), lambda: lr.open().info, lr.InstrumentSilent, ["info"]),
    ((), lambda: lr.open().read(10, dark=True), lr.NoDarkRecord,
     ["log", "--samples", 10, "--dark"]),
    ((), lambda: lr.open().stats(10, auto_range=True, stage=1), ValueError, None),
]


@pytest.mark.parametrize("options, call, error, lr51", CASES)
def test_each_failure_raises_its_exception_in_lr51s_words(instrument, options, call, error, lr51):
    if options is not None:
        instrument.start(*options)
    with pytest.raises(error) as raised:
        call()
    if lr51 is not None:
        assert str(raised.value) == instrument.lr51_message(*lr51)
    else:
        assert str(raised.value) == "give stage or auto_range, not both"


def test_an_exchange_whose_lock_another_program_holds_raises_instrument_busy(instrument):
    instrument.start("--serial", "0001A2B3")
    inst = lr.open()
    folder = os.path.join(instrument.place.runtime, "lumenrider51")
    with open(os.path.join(folder, "instrument-0001A2B3.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for exchange in (lambda: inst.info, lambda: setattr(inst, "stage", 2)):
            with pytest.raises(lr.InstrumentBusy) as busy:
                exchange()
            assert str(busy.value).startswith(
                "the instrument's lock cannot be had, so nothing was asked of it: ")
        lr51_said = instrument.lr51_message("info")
    assert str(busy.value) == lr51_said + "; nothing was set"
    # Let go of, the lock is the script's again.
    assert inst.info["serialNumber"] == "0001A2B3"
    inst.close()
