"""MAXIMO: a case of the largest size the study first took (GRANDE fills
today's capacities): 10 machines on 10 buses (20 nodes), 20 links (14 lines
and 6 transformers), nine periods that cover every kind of event, 50 Hz.

Two areas of five buses each: BAR01..BAR05 (area A, the slack BAR01 among
them) and BAR06..BAR10 (area B), each meshed by seven lines, tied by six
transformers with off-nominal ratios (one with a phase shift).  Every bus
has a machine and a load.

Each period lasts 3 s with steps of 0.1 ms, about 30000 steps per period
(AXIT below the 32768 limit), 270000 steps in all.  The faults go through
impedances so that the network can stay faulted for a whole period and the
machines settle instead of losing synchronism.

MAXIMO.EST writes every step to the report and to the result files (the
whole-run benchmark); MAXIMO9.EST is the same case with both intervals 9999
(the integrator alone).
"""

CASE = {
    "titles": [
        "CASO MAXIMO: 10 MAQUINAS, 10 BARRAS, 20 ENLACES, 9 PERIODOS, 50 HZ",
        "DOS AREAS UNIDAS POR 6 TRANSFORMADORES, UNO DESFASADOR",
    ],
    "frequency": 50.0,
    "buses": [
        {"name": "BAR01", "type": "slack", "V": 1.04, "TH": 0.0, "PL": 1.20, "QL": 0.40},
        {"name": "BAR02", "type": "PV", "V": 1.03, "PG": 1.50, "PL": 0.90, "QL": 0.30},
        {"name": "BAR03", "type": "PV", "V": 1.02, "PG": 1.20, "PL": 1.40, "QL": 0.45},
        {"name": "BAR04", "type": "PV", "V": 1.025, "PG": 0.90, "PL": 1.10, "QL": 0.35},
        {"name": "BAR05", "type": "PV", "V": 1.03, "PG": 1.30, "PL": 0.80, "QL": 0.25},
        {"name": "BAR06", "type": "PV", "V": 1.02, "PG": 0.80, "PL": 1.00, "QL": 0.30},
        {"name": "BAR07", "type": "PV", "V": 1.015, "PG": 1.10, "PL": 0.70, "QL": 0.20},
        {"name": "BAR08", "type": "PV", "V": 1.02, "PG": 0.70, "PL": 1.30, "QL": 0.40},
        {"name": "BAR09", "type": "PV", "V": 1.01, "PG": 1.00, "PL": 0.90, "QL": 0.30},
        {"name": "BAR10", "type": "PV", "V": 1.025, "PG": 0.90, "PL": 0.60, "QL": 0.20},
    ],
    "lines": [
        ("BAR01", "BAR02", 0.0100, 0.0800, 0.0, 0.1500),
        ("BAR02", "BAR03", 0.0150, 0.1200, 0.0, 0.2000),
        ("BAR03", "BAR04", 0.0120, 0.1000, 0.0, 0.1800),
        ("BAR04", "BAR05", 0.0180, 0.1400, 0.0, 0.2400),
        ("BAR05", "BAR01", 0.0200, 0.1600, 0.0, 0.2800),
        ("BAR01", "BAR03", 0.0250, 0.2000, 0.0, 0.3200),
        ("BAR02", "BAR04", 0.0220, 0.1800, 0.0, 0.3000),
        ("BAR06", "BAR07", 0.0120, 0.0900, 0.0, 0.1200),
        ("BAR07", "BAR08", 0.0140, 0.1100, 0.0, 0.1600),
        ("BAR08", "BAR09", 0.0160, 0.1300, 0.0, 0.2000),
        ("BAR09", "BAR10", 0.0130, 0.1000, 0.0, 0.1400),
        ("BAR10", "BAR06", 0.0200, 0.1500, 0.0, 0.2200),
        ("BAR06", "BAR08", 0.0280, 0.2200, 0.0, 0.3400),
        ("BAR07", "BAR09", 0.0300, 0.2500, 0.0, 0.3800),
    ],
    "transformers": [
        ("BAR01", "BAR06", 0.0020, 0.0800, 1.0, 0.0, 0.0),
        ("BAR02", "BAR07", 0.0025, 0.1000, 1.025, 0.0, 0.0),
        ("BAR03", "BAR08", 0.0, 0.0900, 1.0, 0.975, 0.0),
        ("BAR04", "BAR09", 0.0030, 0.1200, 1.05, 1.025, 0.0),
        ("BAR05", "BAR10", 0.0020, 0.0850, 0.0, 0.0, 0.0),
        ("BAR03", "BAR09", 0.0030, 0.1100, 1.02, 0.0, 3.0),
    ],
    "generators": [
        ("G01", "BAR01", 0.10, 30.0, 1.00),
        ("G02", "BAR02", 0.15, 8.0, 0.20),
        ("G03", "BAR03", 0.20, 6.0, 0.15),
        ("G04", "BAR04", 0.25, 5.0, 0.12),
        ("G05", "BAR05", 0.18, 7.0, 0.18),
        ("G06", "BAR06", 0.22, 4.5, 0.10),
        ("G07", "BAR07", 0.16, 6.5, 0.15),
        ("G08", "BAR08", 0.30, 3.5, 0.08),
        ("G09", "BAR09", 0.24, 5.5, 0.12),
        ("G10", "BAR10", 0.28, 4.0, 0.10),
    ],
}


def events(nimpre, nvuelco):
    p = {"paso": 0.0001, "nimpre": nimpre, "nvuelco": nvuelco}
    return [
        dict(p, t=0.0, word="CN"),
        dict(p, t=3.0, word="F3", barra1="BAR04", rfalla=0.02, xfalla=0.2),
        dict(p, t=6.0, word="EF", barra1="BAR04"),
        dict(p, t=9.0, word="AE", barra1="BAR02", barra2="BAR03"),
        dict(p, t=12.0, word="RE", barra1="BAR02", barra2="BAR03"),
        dict(p, t=15.0, word="CN", barra1="G07", rfalla=0.9),
        dict(p, t=18.0, word="F3", barra1="BAR08", xfalla=0.3),
        dict(p, t=21.0, word="EF", barra1="BAR08"),
        dict(p, t=24.0, word="AE", barra1="BAR03", barra2="BAR09"),
        {"t": 27.0, "word": "FS"},
    ]


VARIANTS = [
    {"file": "MAXIMO.EST", "data": "maximo", "events": events(1, 1),
     "swing": ("swing.txt", 0.1)},
    {"file": "MAXIMO9.EST", "data": "maximo", "events": events(9999, 9999),
     "titles": [CASE["titles"][0],
                "INTERVALOS 9999: SOLO LA INTEGRACION, SIN TABLAS NI ARCHIVOS DE RESULTADOS"]},
]
