"""Studies release the GIL: other Python threads run meanwhile, and two
studies on two threads give what each gives alone."""

import threading
import time

import numpy as np

import kirvo
from conftest import EXAMPLES


def share_of_a_python_thread_during(call):
    """How much a Python thread that only counts gets done while call runs,
    as a share of what it does alone in the same time (sleeping main
    thread).  A call that held the GIL would leave it near 0; one that
    releases it leaves it the other core, or half of one."""
    count = 0
    stop = threading.Event()

    def counter():
        nonlocal count
        while not stop.is_set():
            count += 1

    thread = threading.Thread(target=counter)
    thread.start()
    try:
        time.sleep(0.05)
        before, started = count, time.monotonic()
        time.sleep(0.3)
        alone = (count - before) / (time.monotonic() - started)
        before, started = count, time.monotonic()
        call()
        during = (count - before) / (time.monotonic() - started)
    finally:
        stop.set()
        thread.join()
    return during / alone


def test_python_threads_run_while_a_screening_searches():
    share = share_of_a_python_thread_during(
        lambda: kirvo.screen(EXAMPLES / "CASE39.EST", buses=["B16", "B17", "B2"], jobs=1))
    assert share > 0.25


def test_python_threads_run_while_a_study_integrates():
    share = share_of_a_python_thread_during(lambda: kirvo.simulate(EXAMPLES / "MAXIMO.EST"))
    assert share > 0.25


def test_two_studies_on_two_threads_give_what_each_gives_alone():
    cases = ["CASE39", "GRANDE", "NUEVEBAR", "UNAMAQI"] * 3
    alone = {name: kirvo.simulate(EXAMPLES / f"{name}.EST") for name in set(cases)}
    results = {}
    errors = []

    def run(slot, names):
        try:
            results[slot] = [kirvo.simulate(EXAMPLES / f"{n}.EST") for n in names]
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=run, args=(k, cases[k::2])) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for k in range(2):
        for name, result in zip(cases[k::2], results[k]):
            for q in kirvo.QUANTITIES:
                np.testing.assert_array_equal(getattr(result, q), getattr(alone[name], q))


def test_two_screenings_on_two_threads_give_what_each_gives_alone():
    args = [(EXAMPLES / "CASE9.EST", {}), (EXAMPLES / "NUEVEBAR.EST", {"scan": True})]
    alone = [kirvo.screen(p, **kw) for p, kw in args]
    together = [None, None]

    def run(k):
        together[k] = kirvo.screen(args[k][0], **args[k][1])

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        assert a.equals(b)


def test_network_runs_release_the_gil_and_two_at_once_give_what_each_gives_alone():
    network = kirvo.read_network(EXAMPLES / "matpower" / "case39.m", machines="typical")
    runs = [dict(fault=16, clear=0.2, open="16-17", step=1e-4, end=5.0),
            dict(fault=4, clear=0.25, trip_generator="30@1", step=1e-4, end=5.0)]
    share = share_of_a_python_thread_during(lambda: kirvo.simulate(network, **runs[0]))
    assert share > 0.25
    alone = [kirvo.simulate(network, **kw) for kw in runs]
    together = [None, None]

    def run(k):
        together[k] = kirvo.simulate(network, **runs[k])

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        assert a.summary == b.summary
        for q in kirvo.NETWORK_QUANTITIES:
            np.testing.assert_array_equal(getattr(a, q), getattr(b, q))


def test_python_threads_run_while_a_network_is_searched_and_screened():
    network = kirvo.read_network(EXAMPLES / "matpower" / "case39.m", machines="typical")
    # pandas's CSV reader imported first: its imports, under a thread that
    # only counts, take seconds of GIL handovers.
    kirvo.screen(network, buses=[16], end=0.2)
    for call in (lambda: kirvo.critical_clearing_time(network, fault=16, open="16-17", scan=True,
                                                         end=1.5),
                 lambda: kirvo.screen(network, buses=[16], jobs=1)):
        assert share_of_a_python_thread_during(call) > 0.25


def test_two_network_searches_on_two_threads_give_what_each_gives_alone():
    network = kirvo.read_network(EXAMPLES / "matpower" / "case39.m", machines="typical")
    faults = [(16, "16-17"), (4, "4-5"), (21, "21-22"), (26, "26-27")]
    alone = {f: kirvo.critical_clearing_time(network, fault=f[0], open=f[1]) for f in faults}
    results, errors = {}, []

    def run(slot, chosen):
        try:
            results[slot] = [kirvo.critical_clearing_time(network, fault=f[0], open=f[1])
                             for f in chosen]
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=run, args=(k, faults[k::2] * 2)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for k in range(2):
        assert results[k] == [alone[f] for f in faults[k::2] * 2]
