#!/usr/bin/env python3
"""Screens every contingency of the IEEE 39-bus system (examples/CASE39.EST)
into a DataFrame, prints the five worst, and draws the rotor angles of the
worst one, its fault cleared at its first unstable duration, into
screen_case39.png (with matplotlib, when it is installed).

    python3 examples/python/screen_case39.py [--jobs N] [--dask] [--out FILE]

With --dask the searches go to a local Dask cluster instead of threads.
"""

import argparse
import os
import pathlib
import time

import kirvo

CASE = pathlib.Path(__file__).resolve().parents[1] / "CASE39.EST"


def worst_case(case, row):
    """The case of one contingency: CN, the fault at its bus, its clearing
    with the openings at the first unstable duration, FS at the case's end."""
    fault = next(e for e in case.events if e.word == "F3")
    first, last = case.events[0], case.events[-1]
    clearing = round(fault.start + row.unstable_duration_s, 4)
    every = dict(step=fault.step, report_interval=fault.report_interval,
                 file_interval=fault.file_interval)
    events = [kirvo.Event(start=first.start, word="CN", **every),
              kirvo.Event(start=fault.start, word="F3", bus1=row.fault_bus, **every),
              kirvo.Event(start=clearing, word="EF", bus1=row.fault_bus, **every)]
    for link in filter(None, (row.opened or "").split("; ")):
        frm, to = link.split("-")
        events.append(kirvo.Event(start=clearing, word="AE", bus1=frm, bus2=to, **every))
    events.append(kirvo.Event(start=last.start, step=0.0, report_interval=0, file_interval=0,
                              word="FS"))
    case.events = events
    return case


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--dask", action="store_true")
    parser.add_argument("--out", default="screen_case39.png")
    args = parser.parse_args()

    started = time.monotonic()
    if args.dask:
        from distributed import Client, LocalCluster
        with LocalCluster(n_workers=args.jobs, threads_per_worker=1, processes=False,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            table = kirvo.screen(CASE, executor=client)
    else:
        table = kirvo.screen(CASE, jobs=args.jobs)
    print(f"{len(table)} contingencies in {time.monotonic() - started:.1f} s, "
          f"{int(table.isolates.sum())} of them splitting the network")
    # The openings that leave a machine on its own are unstable at once; the
    # faults a planner looks at are the most critical of the others.
    whole = table[table.isolates == 0]
    print(whole[["rank", "fault_bus", "opened", "verdict", "critical_duration_s",
                 "unstable_duration_s", "energy_duration_s"]].head(5).to_string(index=False))

    row = whole.iloc[0]
    result = kirvo.simulate(worst_case(kirvo.read_case(CASE), row))
    print(result)
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed (python3-matplotlib): no figure")
        return
    frame = result.to_frame()["angle"]
    axes = frame.plot(figsize=(9, 5), linewidth=1)
    opened = row.opened if isinstance(row.opened, str) and row.opened else "nothing opened"
    if row.isolates:
        opened += " (splits the network)"
    axes.set_title(f"CASE39, fault at {row.fault_bus}, {opened}: "
                   f"cleared after {row.unstable_duration_s:.3f} s")
    axes.set_xlabel("time [s]")
    axes.set_ylabel("rotor angle [degrees]")
    axes.grid(True, alpha=0.3)
    plt.tight_layout()
    plt.savefig(args.out, dpi=100)
    print(f"figure: {args.out}")


if __name__ == "__main__":
    main()
