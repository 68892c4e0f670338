"""UNAMAQ: one machine against a very large one (a machine-infinite-bus
system), 50 Hz, for an equal-area check.

GEN (H = 5 s, D = 0, Xd' = 0.20) at bus MAQUINA delivers 0.9 pu through a
lossless line (R = 0, X = 0.30, no charging) to bus INFINITA, where RED, a
machine of H = 99999.99 s (the largest value an F8.2 field holds) and
Xd' = 0.05, absorbs it.  No loads.  A solid three-phase fault at MAQUINA
is cleared by its extinction alone, so the postfault network equals the
prefault one.  tests/data/unamaq/README.md gives the critical clearing angle
and time (0.258 s): UNAMAQ.EST clears the fault after 0.20 s (stable),
UNAMAQI.EST after 0.30 s (the machine falls out of step).
"""

CASE = {
    "titles": [
        "MAQUINA CONTRA BARRA INFINITA (H = 99999.99 S), LINEA SIN PERDIDAS, 50 HZ",
        "FALLA TRIFASICA FRANCA EN BORNES DE LA MAQUINA, DESPEJE SIN CAMBIO DE RED",
    ],
    "frequency": 50.0,
    "buses": [
        {"name": "MAQUINA", "type": "PV", "V": 1.0, "PG": 0.9},
        {"name": "INFINITA", "type": "slack", "V": 1.0, "TH": 0.0},
    ],
    "lines": [
        ("MAQUINA", "INFINITA", 0.0, 0.30, 0.0, 0.0),
    ],
    "transformers": [],
    "generators": [
        ("GEN", "MAQUINA", 0.20, 5.0, 0.0),
        ("RED", "INFINITA", 0.05, 99999.99, 0.0),
    ],
}


def events(clearing):
    """Fault at 0.05 s, extinguished at 0.05 + clearing, end at 1.5 s;
    steps of 1 ms, a report row every 50 steps, every step in the files."""
    common = {"paso": 0.001, "nimpre": 50, "nvuelco": 1}
    return [
        dict(common, t=0.0, word="CN"),
        dict(common, t=0.05, word="F3", barra1="MAQUINA"),
        dict(common, t=round(0.05 + clearing, 4), word="EF", barra1="MAQUINA"),
        {"t": 1.5, "word": "FS"},
    ]


VARIANTS = [
    {"file": "UNAMAQ.EST", "data": "unamaq", "events": events(0.20),
     "equal_area": "equal_area.txt", "swing": ("swing.txt", 0.01)},
    # the same system with the fault cleared after the critical time
    {"file": "UNAMAQI.EST", "data": "unamaq", "events": events(0.30),
     "equal_area": "equal_area_I.txt", "swing": ("swing_I.txt", 0.01),
     "titles": [CASE["titles"][0],
                "FALLA FRANCA DESPEJADA A LOS 0.30 S, DESPUES DEL TIEMPO CRITICO: INESTABLE"]},
]
