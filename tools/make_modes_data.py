"""Write the 9-bus validation case of the modes command and its references.

The case is the WSCC 3-machine, 9-bus system as the textbooks give it (100
MVA base, 60 Hz): the usual line data, nominal step-up transformers, loads
1.25 + j0.50 at BARRA_5, 0.90 + j0.30 at BARRA_6 and 1.00 + j0.35 at
BARRA_8, machines 2 and 3 dispatched at 1.63 and 0.85 pu with 1.025 pu at
their terminals, machine 1 the slack at 1.04 pu, and the classical-model
machine data (Xd' 0.0608, 0.1198, 0.1813; H 23.64, 6.40, 3.01 s).  Two
files share it:

  MODOS9.EST    no damping (D = 0), as the textbook classical model;
  MODOS9D.EST   damping 0.10, 0.04, 0.02 pu per electrical rad/s (D/M unequal).

Their events: normal configuration, a solid three-phase fault at BARRA_7
from 0.10 s, its extinction at 0.18 s, the end at 1.0 s.

For each file, tools/modes.py gives the eigenvalues of the prefault network
and of the fault period's network (the fault at BARRA_7), both at the
initial angles.  Everything goes to tests/data/modos9/.

Usage:  python3 tools/make_modes_data.py       (needs numpy)
"""

import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import casewriter  # noqa: E402
import loadflow  # noqa: E402
import make_examples  # noqa: E402
import modes  # noqa: E402
import reference  # noqa: E402

FOLDER = os.path.join("tests", "data", "modos9")

# The WSCC system's buses and lines are NUEVEBAR's; its step-up transformers
# are nominal here and its machines undamped.
WSCC = make_examples.load_case("nuevebar").CASE

CASE = {
    "titles": [
        "SISTEMA WSCC DE 9 BARRAS Y 3 MAQUINAS, BASE 100 MVA, 60 HZ (MODELO CLASICO)",
        "FALLA TRIFASICA FRANCA EN BARRA_7 DE 0.10 A 0.18 S",
    ],
    "frequency": WSCC["frequency"],
    "buses": WSCC["buses"],
    "lines": WSCC["lines"],
    "transformers": [(t[0], t[1], t[2], t[3], 0.0, 0.0, 0.0) for t in WSCC["transformers"]],
    "generators": [g[:4] + (0.0,) for g in WSCC["generators"]],
}

DAMPING = (0.10, 0.04, 0.02)

EVENTS = [
    {"t": 0.0, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "CN"},
    {"t": 0.1, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "F3", "barra1": "BARRA_7"},
    {"t": 0.18, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "EF", "barra1": "BARRA_7"},
    {"t": 1.0, "word": "FS"},
]

FAULT = ("BARRA_7", 0.0, 0.0)

# file, generators, prefault reference, fault reference
VARIANTS = [
    ("MODOS9.EST", CASE["generators"], "modes.txt", "modes_falla.txt"),
    ("MODOS9D.EST", [g[:4] + (d,) for g, d in zip(CASE["generators"], DAMPING)],
     "modes_D.txt", "modes_D_falla.txt"),
]


def write_all(root=ROOT):
    solution = loadflow.solve(CASE)
    folder = os.path.join(root, FOLDER)
    os.makedirs(folder, exist_ok=True)
    for file_name, generators, prefault_name, fault_name in VARIANTS:
        path = os.path.join(folder, file_name)
        casewriter.write_case(path, dict(CASE, generators=generators), solution, EVENTS)
        case = reference.read_case(path)
        with open(os.path.join(folder, prefault_name), "w") as out:
            out.write(modes.table(modes.eigenvalues(case), file_name))
        with open(os.path.join(folder, fault_name), "w") as out:
            out.write(modes.table(modes.eigenvalues(case, FAULT), file_name, FAULT))
    return solution


def main(argv):
    solution = write_all(argv[1] if len(argv) > 1 else ROOT)
    print("flujo de carga: %d iteraciones, desbalance %.2e pu" %
          (solution["iterations"], solution["mismatch"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
