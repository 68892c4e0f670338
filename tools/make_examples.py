"""Regenerate the example case files and their validation data.

For every case description tools/cases/<case>.py (a CASE network and a list
of VARIANTS, each a file name, a tests/data folder and an event list):

  1. solve the load flow (tools/loadflow.py) to a mismatch below 1e-10 pu;
  2. write examples/<FILE> (tools/casewriter.py) and a copy in
     tests/data/<data>/;
  3. run the independent reference (tools/reference.py) on the file just written,
     which writes tests/data/<data>/reference.txt, buses.txt and ykron.txt
     (once per folder: the files of one folder share their network);
  4. for a variant that names them, the equal-area figures
     (tools/equal_area.py) and a table of rotor angles from the classical
     model (tools/swing.py).

Usage:  python3 tools/make_examples.py [case ...]     (default: all cases)
Prints the load-flow iterations and, per file, the largest |P - PG|.
"""

import runpy
import types
import os
import shutil
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import casewriter  # noqa: E402
import equal_area  # noqa: E402
import loadflow  # noqa: E402
import reference  # noqa: E402
import swing  # noqa: E402

CASES = ["nuevebar", "dosmaq", "unamaq", "maximo", "grande"]


def load_case(name):
    path = os.path.join(TOOLS, "cases", name + ".py")
    return types.SimpleNamespace(**runpy.run_path(path))


def build(name):
    module = load_case(name)
    case = module.CASE
    print("%s: flujo de carga" % name)
    solution = loadflow.solve(case, log=print)
    print("  convergido en %d iteraciones, desbalance %.2e pu" %
          (solution["iterations"], solution["mismatch"]))
    rows = casewriter.bus_values(case, solution)
    written = [list(col) for col in zip(*[back for _, _, back in rows])]
    print("  desbalance con los valores escritos: %.2e pu" %
          loadflow.bus_mismatch(case, written[0], written[1], written[2], written[3]))
    results = []
    referenced = set()
    for variant in module.VARIANTS:
        example = os.path.join(ROOT, "examples", variant["file"])
        written_case = dict(case, titles=variant.get("titles", case["titles"]))
        casewriter.write_case(example, written_case, solution, variant["events"])
        datadir = os.path.join(ROOT, "tests", "data", variant["data"])
        os.makedirs(datadir, exist_ok=True)
        shutil.copyfile(example, os.path.join(datadir, variant["file"]))
        parsed = reference.read_case(example)
        if variant["data"] in referenced:
            # same network as the folder's first file: check, do not rewrite
            pre = reference.prefault(parsed)
            sg = reference.generated_powers(reference.kron(pre["y"], parsed["ng"]), pre["e"])
            worst = max(abs(s.real - parsed["buses"][b - parsed["ng"] - 1][3])
                        for s, b in zip(sg, pre["gen_bus"]))
            vdev = float("nan")
        else:
            worst, vdev, _ = reference.write_reference(parsed, variant["file"], datadir)
            referenced.add(variant["data"])
        if "equal_area" in variant:
            with open(os.devnull, "w") as quiet:
                stdout, sys.stdout = sys.stdout, quiet
                try:
                    equal_area.main(["equal_area", example,
                                     os.path.join(datadir, variant["equal_area"])])
                finally:
                    sys.stdout = stdout
        if "swing" in variant:
            out_name, every = variant["swing"]
            summary, table, _ = swing.simulate(parsed, sample=every)
            peak = max(p for (_, _, _, p) in summary if p is not None)
            with open(os.path.join(datadir, out_name), "w") as out:
                out.write("# Rotor angles (degrees) of %s by tools/swing.py: classical model,\n"
                          "# RK4 with steps of at most 2 ms, physical network changes, the\n"
                          "# periods timed as the study times them (MAXIT steps of PASO).\n"
                          "# largest spread of the angles %.3f degrees\n" % (variant["file"], peak))
                out.write("# t " + " ".join(g[0].strip() for g in parsed["generators"]) + "\n")
                for t, ang in table:
                    out.write("%.3f " % t + " ".join("%.4f" % a for a in ang) + "\n")
        print("  %s: max |P - PG| = %.2e pu, max |dVbus| = %.2e pu" %
              (variant["file"], worst, vdev))
        results.append((variant["file"], worst))
    return results


def main(argv):
    names = argv[1:] or CASES
    for name in names:
        build(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
