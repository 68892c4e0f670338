"""Ctrl-C during a long call: a KeyboardInterrupt, the study stopped, its
files flushed, and the module ready for the next call.  Each case runs in a
Python of its own that sends itself SIGINT while the call runs."""

import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

from conftest import EXAMPLES

SCRIPT = textwrap.dedent("""
    import os, signal, sys, threading, time
    import kirvo

    def interrupt_later(seconds):
        def send():
            time.sleep(seconds)
            os.kill(os.getpid(), signal.SIGINT)
        threading.Thread(target=send, daemon=True).start()

    {body}
""")


def run_script(body, cwd):
    import kirvo
    package_dir = str(pathlib.Path(kirvo.__file__).resolve().parents[1])
    path = os.pathsep.join([package_dir] + [p for p in [os.environ.get("PYTHONPATH")] if p])
    done = subprocess.run([sys.executable, "-c", SCRIPT.format(body=textwrap.dedent(body))],
                          cwd=cwd, capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, PYTHONPATH=path))
    assert done.returncode == 0, done.stderr
    return done.stdout.split()


def test_a_run_with_files_stops_and_keeps_what_it_wrote(tmp_path):
    shutil.copyfile(EXAMPLES / "MAXIMO.EST", tmp_path / "MAXIMO.EST")
    words = run_script("""
        interrupt_later(0.1)
        try:
            kirvo.simulate("MAXIMO.EST", write_files=True)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
        # The module goes on working after it.
        print(kirvo.simulate("MAXIMO.EST").angle.shape[0])
    """, tmp_path)
    assert words == ["interrupted", "270009"]
    # Every file was flushed where the run stopped: whole rows, fewer than
    # a finished run's 270009, the same in all five files.
    rows = set()
    for suffix in ("_d", "_w", "_a", "_E", "_P"):
        data = (tmp_path / f"MAXIMO{suffix}.ADF").read_bytes()
        assert data.endswith(b"\n")
        rows.add(data.count(b"\n"))
    assert len(rows) == 1
    assert 2 <= rows.pop() - 2 < 270009


def test_a_screening_stops_between_contingencies(tmp_path):
    words = run_script(f"""
        case = {str(EXAMPLES / "CASE39.EST")!r}
        started = time.monotonic()
        kirvo.screen(case, jobs=1)
        whole = time.monotonic() - started
        interrupt_later(0.2)
        started = time.monotonic()
        try:
            kirvo.screen(case, jobs=1)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
        print(round((time.monotonic() - started) / whole, 3))
    """, tmp_path)
    assert words[0] == "interrupted"
    assert float(words[1]) < 0.6


def test_a_network_run_stops_within_the_run_and_leaves_no_results_file(tmp_path):
    # A tenth of the run first, for how long the whole would take; the
    # signal comes a tenth of the way in.
    psse = EXAMPLES / "psse"
    words = run_script(f"""
        network = kirvo.read_network({str(psse / "ACTIVSg2000.raw")!r},
                                     dyr={str(psse / "ACTIVSg2000.dyr")!r})
        run = dict(fault=7095, clear=0.25, open="7095-7058", save_every=100)
        started = time.monotonic()
        kirvo.simulate(network, end=10.0, **run)
        tenth = time.monotonic() - started
        interrupt_later(tenth)
        started = time.monotonic()
        try:
            kirvo.simulate(network, end=100.0, write_files=True, **run)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
        print(round((time.monotonic() - started) / (10 * tenth), 3))
        print(len(os.listdir(".")))
        print(kirvo.simulate(network, end=0.01).angle.shape[0])
    """, tmp_path)
    assert words[0] == "interrupted"
    assert float(words[1]) < 0.5
    # The results file begun is gone, its temporary file with it.
    assert words[2] == "0"
    assert words[3] == "11"


def test_a_clearing_time_search_stops_within_its_trial(tmp_path):
    # Every duration of MAXIMO's fault is a trial of about one run of the
    # case; the search stops within the one running at the signal.
    words = run_script(f"""
        case = {str(EXAMPLES / "MAXIMO.EST")!r}
        started = time.monotonic()
        kirvo.simulate(case)
        one_run = time.monotonic() - started
        interrupt_later(0.5)
        started = time.monotonic()
        try:
            kirvo.critical_clearing_time(case, scan=True)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
        print(round((time.monotonic() - started - 0.5) / one_run, 3))
        print(kirvo.critical_clearing_time({str(EXAMPLES / "UNAMAQ.EST")!r}).verdict)
    """, tmp_path)
    assert words[0] == "interrupted"
    assert float(words[1]) < 0.75
    assert words[2] == "bracketed"


def test_a_network_search_and_screening_stop_before_their_next_trial(tmp_path):
    # Each call once whole, for how long it takes, then again with the
    # signal at a fifth of that.
    words = run_script(f"""
        network = kirvo.read_network({str(EXAMPLES / "matpower" / "case39.m")!r},
                                     machines="typical")
        calls = [lambda: kirvo.critical_clearing_time(network, fault=16, open="16-17", scan=True),
                 lambda: kirvo.screen(network, jobs=2, scan=True, buses=[16])]
        for call in calls:
            started = time.monotonic()
            call()
            whole = time.monotonic() - started
            interrupt_later(whole / 5)
            started = time.monotonic()
            try:
                call()
                print("finished")
            except KeyboardInterrupt:
                print("interrupted")
            print(round((time.monotonic() - started) / whole, 3))
        print(kirvo.critical_clearing_time(network, fault=16, open="16-17").verdict)
    """, tmp_path)
    assert words[0] == "interrupted" and words[2] == "interrupted", words
    assert float(words[1]) < 0.6 and float(words[3]) < 0.6, words
    assert words[4] == "bracketed"
