"""A script and lr51 on one instrument, at once, as two processes: each exchange gets its
own answer (the instrument's lock, and the drop of answers waiting for others), while a
stream of the script goes on beside its exchanges."""

import threading

from conftest import FAST_RATE

import lumenrider51 as lr

SERIAL = "0001A2B3"
ROUNDS = 40
CHUNK = FAST_RATE // 10  # a tenth of a second of the stream a round


def test_a_script_beside_lr51_loops_gets_no_crossed_answer(instrument):
    # The start-up stage is always refused: a refusal read as a success, or a
    # configuration with another serial number, is an answer meant for the other program.
    instrument.start("--refuse-startup", "--serial", SERIAL, "--rate", FAST_RATE)
    stop = threading.Event()
    lr51_runs = {"info": [], "stage": []}

    def loop(kind, args):
        while not stop.is_set():
            lr51_runs[kind].append(instrument.lr51(*args))

    loops = [threading.Thread(target=loop, args=("info", ["info", "--json"])),
             threading.Thread(target=loop, args=("stage", ["stage", 3, "--startup"]))]
    for thread in loops:
        thread.start()
    refused = serials = 0
    taken = []
    try:
        with lr.open() as inst:
            parts = inst.stream(chunk=CHUNK)
            for _ in range(ROUNDS):
                try:
                    inst.set_startup_stage(3)
                except lr.Refused:
                    refused += 1
                serials += inst.info["serialNumber"] == SERIAL
                taken.append(next(parts))
            parts.close()
    finally:
        stop.set()
        for thread in loops:
            thread.join()
    assert (refused, serials) == (ROUNDS, ROUNDS)
    assert [(p.first_index, len(p)) for p in taken] == [(CHUNK * i, CHUNK) for i in range(ROUNDS)]
    infos = [out for status, out, _ in lr51_runs["info"]]
    assert infos and all('"serialNumber": "%s"' % SERIAL in out for out in infos)
    stages = lr51_runs["stage"]
    assert stages and all(status == 1 and err == "lr51: Error: Can not set amplification as "
                          "startup value\n" for status, _, err in stages)
