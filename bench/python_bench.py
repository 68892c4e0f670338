#!/usr/bin/python3
"""The same runs (39 buses, and one of 2000) through the Python package
and through the command line, side by side in one run: the median wall
time of N of each, alternated so that both see the same machine.

  network    examples/matpower/case39.m with its machine table, a fault at
             bus 16 cleared at 0.2 s by opening 16-17 (CASE39's events), on
             the sparse engine: `kirvo run ... --json` (which writes its
             results file, a sample every 10 ms) against
             kirvo.simulate(kirvo.read_network(...), ..., save_every=) with
             the same samples, and with every step's, reading included; at
             1 ms for 3 s, and at 0.1 ms for 10 s (100,000 steps).
  case file  examples/CASE39.EST on the exact engine: `kirvo CASE39` (the
             batch run, which writes its files) against
             kirvo.simulate(path, write_files=True), in a folder of its own.
  2000 buses examples/psse/ACTIVSg2000.raw with its DYR, a fault at bus
             7095 cleared at 0.25 s by opening 7095-7058, 10 s at 1 ms (a
             quarter as many runs).

The command's time is a whole process (start, run, exit); the package's is
the call in a running interpreter, as a script or notebook makes it.  The
start of an interpreter that imports kirvo is given apart, once.

Usage: bench/python_bench.py [N] [--kirvo build/kirvo] [--package build/python]
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
MATPOWER = ROOT / "examples" / "matpower"


def wall(call):
    started = time.perf_counter()
    call()
    return time.perf_counter() - started


def command(kirvo, args, cwd):
    def run():
        subprocess.run([str(kirvo), *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    return run


def side_by_side(n, *calls):
    """Medians of n alternated timings of each call (one warm-up each)."""
    for call in calls:
        call()
    times = [[] for _ in calls]
    for _ in range(n):
        for call, kept in zip(calls, times):
            kept.append(wall(call))
    return [statistics.median(t) for t in times]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("n", nargs="?", type=int, default=21)
    parser.add_argument("--kirvo", default=str(ROOT / "build" / "kirvo"))
    parser.add_argument("--package", default=str(ROOT / "build" / "python"))
    options = parser.parse_args()
    sys.path.insert(0, options.package)
    import kirvo

    folder = pathlib.Path(tempfile.mkdtemp())
    try:
        rows = []
        table = str(MATPOWER / "case39_machines.csv")
        network = str(MATPOWER / "case39.m")
        for step, end in ((0.001, 3.0), (0.0001, 10.0)):
            words = ["run", network, "--machines", table, "--fault", "16", "--clear", "0.2",
                     "--open", "16-17", "--step", repr(step), "--end", repr(end), "--json"]

            def package(every):
                return lambda: kirvo.simulate(
                    kirvo.read_network(network, machines=table), fault=16, clear=0.2,
                    open="16-17", step=step, end=end, save_every=every)
            every = round(0.01 / step)  # the command's samples: one every 10 ms
            times = side_by_side(options.n, command(options.kirvo, words, folder),
                                 package(every), package(None))
            rows.append((f"case39.m, {round(end / step)} steps of {step * 1000:g} ms", *times))

        psse = ROOT / "examples" / "psse"
        raw, dyr = psse / "ACTIVSg2000.raw", psse / "ACTIVSg2000.dyr"
        words = ["run", str(raw), "--dyr", str(dyr), "--fault", "7095", "--clear", "0.25",
                 "--open", "7095-7058", "--end", "10", "--json"]

        def package_2000(every):
            return lambda: kirvo.simulate(kirvo.read_network(raw, dyr=dyr), fault=7095,
                                          clear=0.25, open="7095-7058", end=10.0,
                                          save_every=every)
        n = max(3, options.n // 4)
        times = side_by_side(n, command(options.kirvo, words, folder), package_2000(10),
                             package_2000(None))
        rows.append((f"ACTIVSg2000 RAW+DYR, 10000 steps of 1 ms ({n} runs)", *times))

        shutil.copyfile(ROOT / "examples" / "CASE39.EST", folder / "CASE39.EST")
        times = side_by_side(
            options.n, command(options.kirvo, ["CASE39"], folder),
            lambda: kirvo.simulate(folder / "CASE39.EST", write_files=True))
        rows.append(("CASE39.EST with its files, 3000 steps of 1 ms", *times, None))

        start = wall(lambda: subprocess.run(
            [sys.executable, "-c", "import kirvo"], check=True,
            env=dict(os.environ, PYTHONPATH=options.package)))
    finally:
        shutil.rmtree(folder)

    print(f"median of {options.n} runs (unless said), wall seconds; the command keeps a sample")
    print("every 10 ms of a network run (its results file), Python the same samples, and in the")
    print("last column every step's")
    print(f"{'run':54} {'command':>8} {'Python':>8} {'ratio':>6} {'every step':>11}")
    for name, cli, py, whole in rows:
        last = "" if whole is None else f"{whole:11.4f}"
        print(f"{name:54} {cli:8.4f} {py:8.4f} {py / cli:6.3f} {last}")
    print(f"start of an interpreter that imports kirvo (once): {start:.4f} s")


if __name__ == "__main__":
    main()
