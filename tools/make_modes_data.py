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
import modes  # noqa: E402
import reference  # noqa: E402

FOLDER = os.path.join("tests", "data", "modos9")

CASE = {
    "titles": [
        "SISTEMA WSCC DE 9 BARRAS Y 3 MAQUINAS, BASE 100 MVA, 60 HZ (MODELO CLASICO)",
        "FALLA TRIFASICA FRANCA EN BARRA_7 DE 0.10 A 0.18 S",
    ],
    "frequency": 60.0,
    "buses": [
        {"name": "BARRA_1", "type": "slack", "V": 1.04, "TH": 0.0},
        {"name": "BARRA_2", "type": "PV", "V": 1.025, "PG": 1.63},
        {"name": "BARRA_3", "type": "PV", "V": 1.025, "PG": 0.85},
        {"name": "BARRA_4", "type": "PQ"},
        {"name": "BARRA_5", "type": "PQ", "PL": 1.25, "QL": 0.50},
        {"name": "BARRA_6", "type": "PQ", "PL": 0.90, "QL": 0.30},
        {"name": "BARRA_7", "type": "PQ"},
        {"name": "BARRA_8", "type": "PQ", "PL": 1.00, "QL": 0.35},
        {"name": "BARRA_9", "type": "PQ"},
    ],
    "lines": [
        ("BARRA_4", "BARRA_5", 0.0100, 0.0850, 0.0, 0.1760),
        ("BARRA_4", "BARRA_6", 0.0170, 0.0920, 0.0, 0.1580),
        ("BARRA_5", "BARRA_7", 0.0320, 0.1610, 0.0, 0.3060),
        ("BARRA_6", "BARRA_9", 0.0390, 0.1700, 0.0, 0.3580),
        ("BARRA_7", "BARRA_8", 0.0085, 0.0720, 0.0, 0.1490),
        ("BARRA_8", "BARRA_9", 0.0119, 0.1008, 0.0, 0.2090),
    ],
    "transformers": [
        ("BARRA_1", "BARRA_4", 0.0, 0.0576, 0.0, 0.0, 0.0),
        ("BARRA_2", "BARRA_7", 0.0, 0.0625, 0.0, 0.0, 0.0),
        ("BARRA_3", "BARRA_9", 0.0, 0.0586, 0.0, 0.0, 0.0),
    ],
    "generators": [
        ("MAQ_1", "BARRA_1", 0.0608, 23.64, 0.0),
        ("MAQ_2", "BARRA_2", 0.1198, 6.40, 0.0),
        ("MAQ_3", "BARRA_3", 0.1813, 3.01, 0.0),
    ],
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
