"""GRANDE: a case at every capacity of the study at once: 19 machines on
80 buses (99 nodes) and 200 links (150 lines and 50 transformers), 60 Hz.

The buses BAR01..BAR80 stand on a ring of lines; chords to the seventh bus
ahead mesh it, and transformers with off-nominal ratios (every fifth with a
small phase shift) tie each bus to the thirteenth ahead.  A machine stands on
every fourth bus from BAR01 (the slack) to BAR73; every bus without a
machine has a load.  The values come from a fixed arithmetic rule, so the
file is the same every time it is written.

One variant: a three-phase fault at BAR40 through a small impedance, its
extinction and the opening of a chord, 1 s in all with steps of 1 ms; the
report keeps every 100th step and the result files every 10th.
"""


def _frac(k, m):
    """A value in [0, 1) from k, rounded so that every field is written exactly."""
    return round((k * 37 % m) / float(m), 2)


N_BUSES = 80
GEN_BUSES = list(range(1, 74, 4))  # 19 machines


def _name(i):
    return "BAR%02d" % i


def _buses():
    rows = []
    for i in range(1, N_BUSES + 1):
        if i == 1:
            rows.append({"name": _name(i), "type": "slack", "V": 1.04, "TH": 0.0,
                         "PL": 0.0, "QL": 0.0})
        elif i in GEN_BUSES:
            rows.append({"name": _name(i), "type": "PV", "V": round(1.01 + 0.03 * _frac(i, 7), 4),
                         "PG": round(1.8 + 1.2 * _frac(i, 11), 4), "PL": 0.0, "QL": 0.0})
        else:
            rows.append({"name": _name(i), "type": "PQ",
                         "PL": round(0.5 + 0.5 * _frac(i, 13), 4),
                         "QL": round(0.1 + 0.2 * _frac(i, 17), 4)})
    return rows


def _lines():
    rows = []
    for i in range(1, N_BUSES + 1):  # the ring: 80 lines
        j = i % N_BUSES + 1
        rows.append((_name(i), _name(j), round(0.004 + 0.004 * _frac(i, 5), 4),
                     round(0.04 + 0.03 * _frac(i, 7), 4), 0.0,
                     round(0.05 + 0.05 * _frac(i, 3), 4)))
    for i in range(1, 71):  # chords: 70 lines
        j = (i + 6) % N_BUSES + 1
        rows.append((_name(i), _name(j), round(0.006 + 0.004 * _frac(i, 9), 4),
                     round(0.06 + 0.04 * _frac(i, 11), 4), 0.0,
                     round(0.08 + 0.04 * _frac(i, 5), 4)))
    return rows


def _transformers():
    rows = []
    for k in range(1, 51):
        i = (3 * k) % N_BUSES + 1
        j = (i + 12) % N_BUSES + 1
        n1 = 1.0 + 0.05 * (_frac(k, 5) - 0.5)
        phi = 2.0 if k % 5 == 0 else 0.0
        rows.append((_name(i), _name(j), round(0.001 + 0.002 * _frac(k, 7), 4),
                     round(0.05 + 0.05 * _frac(k, 13), 4), round(n1, 4), 0.0, phi))
    return rows


CASE = {
    "titles": [
        "CASO GRANDE: 19 MAQUINAS, 80 BARRAS, 200 ENLACES, 60 HZ",
        "ANILLO DE 80 BARRAS CON CUERDAS Y 50 TRANSFORMADORES",
    ],
    "frequency": 60.0,
    "buses": _buses(),
    "lines": _lines(),
    "transformers": _transformers(),
    "generators": [("G%02d" % i, _name(i), round(0.15 + 0.15 * _frac(i, 9), 4),
                    round(4.0 + 4.0 * _frac(i, 7), 4), 0.0) for i in GEN_BUSES],
}

_STEP = {"paso": 0.001, "nimpre": 100, "nvuelco": 10}

VARIANTS = [
    {"file": "GRANDE.EST", "data": "grande", "events": [
        dict(_STEP, t=0.0, word="CN"),
        dict(_STEP, t=0.1, word="F3", barra1="BAR40", rfalla=0.0, xfalla=0.01),
        dict(_STEP, t=0.2, word="EF", barra1="BAR40"),
        dict(_STEP, t=0.2, word="AE", barra1="BAR40", barra2="BAR47"),
        {"t": 1.0, "word": "FS"},
    ]},
]
