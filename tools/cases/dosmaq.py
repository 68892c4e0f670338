"""DOSMAQ: two machines, three buses, 50 Hz.  A large plant (GRANDE, H = 40 s)
feeds the substation SUBEST through a transformer with an off-nominal ratio
and a phase shift; a smaller machine (CHICA, H = 4 s) at PLANTA reaches the
substation by a line with charging.  Loads at SUBEST and at PLANTA.

Disturbance: a three-phase fault through a reactance of 0.05 pu at SUBEST
from 0.10 s to 0.25 s.  The event words are written in their long forms.
"""

CASE = {
    "titles": [
        "SISTEMA DE 2 MAQUINAS Y 3 BARRAS, TRANSFORMADOR DESFASADOR, 50 HZ",
        "FALLA TRIFASICA CON REACTANCIA DE FALLA EN SUBEST, DESPEJE A LOS 0.25 S",
    ],
    "frequency": 50.0,
    "buses": [
        {"name": "CENTRAL", "type": "slack", "V": 1.03, "TH": 0.0},
        {"name": "SUBEST", "type": "PQ", "PL": 0.90, "QL": 0.30},
        {"name": "PLANTA", "type": "PV", "V": 1.02, "PG": 0.60, "PL": 0.30, "QL": 0.10},
    ],
    "lines": [
        ("SUBEST", "PLANTA", 0.0200, 0.2000, 0.0, 0.0800),
    ],
    # ratio 1.04 at -2 degrees on the SUBEST side
    "transformers": [
        ("CENTRAL", "SUBEST", 0.0030, 0.1000, 1.04, 0.0, -2.0),
    ],
    "generators": [
        ("GRANDE", "CENTRAL", 0.05, 40.0, 0.50),
        ("CHICA", "PLANTA", 0.25, 4.0, 0.05),
    ],
}

_EVENTS = [
    {"t": 0.0, "paso": 0.005, "nimpre": 20, "nvuelco": 2, "word": "CONFIG.  NORMAL"},
    {"t": 0.1, "paso": 0.005, "nimpre": 20, "nvuelco": 2, "word": "FALLA TRIFASICA",
     "barra1": "SUBEST", "xfalla": 0.05},
    {"t": 0.25, "paso": 0.005, "nimpre": 20, "nvuelco": 2, "word": "EXTINCION FALLA",
     "barra1": "SUBEST"},
    {"t": 2.0, "word": "FIN  SIMULACION"},
]

VARIANTS = [
    {"file": "DOSMAQ.EST", "data": "dosmaq", "events": _EVENTS,
     "swing": ("swing.txt", 0.01)},
]
