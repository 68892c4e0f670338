#!/usr/bin/env python3
"""A 2000-bus study from Python: the synthetic Texas grid ACTIVSg2000 from
its PSS/E files (examples/psse: RAW and DYR; the converter plants as
negative loads), a solid fault at bus 7095 (next to the two largest units,
at buses 7098 and 7099) cleared after 0.15 s by opening the branch
7095-7058, simulated for 10 s at 1 ms on the sparse engine.  Prints the
network, the verdict and the ten machines that swing most against the
centre of inertia; draws every machine's angle against it (from its
prefault value), those ten in colour and the rest faint, into
network_2000.png (with matplotlib, when it is installed).

    python3 examples/python/network_2000.py [--matpower [DIR]] [--clear S] [--out FILE]

--matpower studies instead the MATPOWER case of the same grid,
DIR/case_ACTIVSg2000.m (DIR by default ../shared/data/matpower beside the
repository, where the data sets are), with typical machine data.
ACTIVSg2000 is published under CC BY 4.0 by Texas A&M (Birchfield et al.,
IEEE Trans. Power Systems 32(4), 2017; examples/psse/README.md).
"""

import argparse
import pathlib
import sys
import time

import numpy as np

import kirvo

ROOT = pathlib.Path(__file__).resolve().parents[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--matpower", type=pathlib.Path, nargs="?", metavar="DIR",
                        const=ROOT.parent / "shared" / "data" / "matpower")
    parser.add_argument("--clear", type=float, default=0.25)
    parser.add_argument("--out", default="network_2000.png")
    args = parser.parse_args()

    started = time.monotonic()
    try:
        if args.matpower is None:
            network = kirvo.read_network(ROOT / "examples" / "psse" / "ACTIVSg2000.raw",
                                         dyr=ROOT / "examples" / "psse" / "ACTIVSg2000.dyr")
        else:
            network = kirvo.read_network(args.matpower / "case_ACTIVSg2000.m",
                                         machines="typical")
        result = kirvo.simulate(network, fault=7095, fault_time=0.1, clear=args.clear,
                                open="7095-7058", step=0.001, end=10.0)
    except (kirvo.CaseError, kirvo.UsageError) as e:
        print(e, file=sys.stderr)
        return 1
    took = time.monotonic() - started
    print(network)
    for note in network.notes:
        print("  " + note)
    flow = result.summary["load_flow"]
    print(f"load flow from the {flow['start'].replace('_', ' ')}: {flow['iterations']} Newton "
          f"iterations, mismatch {flow['mismatch_pu']:.1e} pu")
    for event in result.events:
        print(f"  t = {event.time:.3f} s: {event.description}")
    v = result.verdict
    print(f"{len(result.time) - 1} steps in {took:.2f} s (reading included): "
          f"{'stable' if v.stable else 'loses synchronism'}; largest change of a separation "
          f"{v.largest_separation:.1f} degrees between {v.leading} and {v.lagging} "
          f"at t = {v.time_of_largest:.3f} s")

    # Angles against the centre of inertia (weights H S), from their prefault values.
    weights = np.array([c.h * c.rating_mva for c in network.constants])
    centre = result.angle @ weights / weights.sum()
    swing = result.angle - centre[:, None]
    swing -= swing[0]
    spread = swing.max(axis=0) - swing.min(axis=0)
    largest = np.argsort(spread)[::-1][:10]
    print("largest swings against the centre of inertia (degrees):",
          ", ".join(f"{result.machines[m]} {spread[m]:.1f}" for m in largest))
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed (python3-matplotlib): no figure")
        return 0
    figure, axes = plt.subplots(figsize=(10, 5.5))
    step = max(1, len(result.time) // 2000)  # a point every few ms is enough to draw
    t = result.time[::step]
    rest = np.setdiff1d(np.arange(len(result.machines)), largest)
    axes.plot(t, swing[::step][:, rest], color="0.8", linewidth=0.5)
    for m in largest:
        axes.plot(t, swing[::step, m], linewidth=1.2, label=result.machines[m])
    axes.set_title(f"ACTIVSg2000, fault at bus 7095 cleared at {args.clear:g} s "
                   f"by opening 7095-7058")
    axes.set_xlabel("time [s]")
    axes.set_ylabel("rotor angle against the centre of inertia, from prefault [degrees]")
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize=8, ncol=2, loc="best")
    figure.tight_layout()
    figure.savefig(args.out, dpi=100)
    print(f"figure: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
