"""NUEVEBAR: a 3-machine, 9-bus system in the style of the classic WSCC
test system (100 MVA base, 60 Hz).  The network data, machine reactances and
inertias are the usual textbook values of that system; the step-up
transformers are given off-nominal ratios here (the textbook has nominal
ones), so the load flow is solved anew by tools/loadflow.py.

Disturbance: a solid three-phase fault at BARRA_7, next to machine 2, from
0.10 s to 0.18 s; the line BARRA_5 - BARRA_7 opens one step after the fault
is extinguished and recloses at 0.60 s.
"""

CASE = {
    "titles": [
        "SISTEMA DE 9 BARRAS Y 3 MAQUINAS (ESTILO WSCC), BASE 100 MVA, 60 HZ",
        "FALLA TRIFASICA EN BARRA_7, APERTURA Y RECIERRE DE LA LINEA 5-7",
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
    # (from, to, R, X, G, B): B the total line charging
    "lines": [
        ("BARRA_4", "BARRA_5", 0.0100, 0.0850, 0.0, 0.1760),
        ("BARRA_4", "BARRA_6", 0.0170, 0.0920, 0.0, 0.1580),
        ("BARRA_5", "BARRA_7", 0.0320, 0.1610, 0.0, 0.3060),
        ("BARRA_6", "BARRA_9", 0.0390, 0.1700, 0.0, 0.3580),
        ("BARRA_7", "BARRA_8", 0.0085, 0.0720, 0.0, 0.1490),
        ("BARRA_8", "BARRA_9", 0.0119, 0.1008, 0.0, 0.2090),
    ],
    # (from = generator side, impedance; to = network side, ratio N1/N2 at
    # PHI degrees).  R = 0 is left blank: the program takes X/1000000.
    "transformers": [
        ("BARRA_1", "BARRA_4", 0.0, 0.0576, 1.025, 0.0, 0.0),
        ("BARRA_2", "BARRA_7", 0.0, 0.0625, 1.0, 0.975, 0.0),
        ("BARRA_3", "BARRA_9", 0.0, 0.0586, 1.05, 1.025, 0.0),
    ],
    # (name, bus, Xd', H [s], D [pu power per electrical rad/s])
    "generators": [
        ("MAQ_1", "BARRA_1", 0.0608, 23.64, 0.10),
        ("MAQ_2", "BARRA_2", 0.1198, 6.40, 0.04),
        ("MAQ_3", "BARRA_3", 0.1813, 3.01, 0.02),
    ],
}

_EVENTS = [
    {"t": 0.0, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "CN"},
    {"t": 0.1, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "F3",
     "barra1": "BARRA_7"},
    {"t": 0.18, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "EF",
     "barra1": "BARRA_7"},
    {"t": 0.19, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "AE",
     "barra1": "BARRA_5", "barra2": "BARRA_7"},
    {"t": 0.6, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "RE",
     "barra1": "BARRA_5", "barra2": "BARRA_7"},
    {"t": 3.0, "word": "FS"},
]

VARIANTS = [
    {"file": "NUEVEBAR.EST", "data": "nuevebar", "events": _EVENTS,
     "swing": ("swing.txt", 0.01)},
]
