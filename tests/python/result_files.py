"""A reader of the result files NAME_d/_w/_a/_E/_P.ADF for the tests, written
from their layout: two heading lines, then per sample (2X,F6.3) for the time
and (2X,F9.3) per machine; a field of asterisks is a value the file could
not hold."""

import math
import pathlib

SUFFIXES = ("_d", "_w", "_a", "_E", "_P")


def read_result_file(path):
    """(machine names, times, rows of values) of one result file; None for a
    field of asterisks."""
    lines = pathlib.Path(path).read_bytes().decode("latin-1").splitlines()
    heading = lines[1]  # "  tiempo", then 4 blanks and an 8-character name per machine
    count = (len(heading) - 8) // 12
    names = [heading[8 + 12 * m + 4:8 + 12 * m + 12].rstrip() for m in range(count)]
    times, rows = [], []
    for line in lines[2:]:
        times.append(_number(line[2:8]))
        rows.append([_number(line[8 + 11 * m + 2:8 + 11 * m + 11]) for m in range(count)])
    return names, times, rows


def _number(field):
    return None if "*" in field else float(field)


def agrees(value, printed, decimals=3):
    """Whether a value prints as printed with the given decimals: within half
    a unit of the last printed digit (a hair more for the binary value of a
    decimal that ends in 5).  A field of asterisks (None) holds a value too
    wide for its field, or one that is not finite."""
    if printed is None:  # F9.3 holds -9999.999 .. 99999.999
        return not math.isfinite(value) or value >= 99999.9995 or value <= -9999.9995
    return abs(value - printed) <= 0.5 * 10.0 ** -decimals * (1 + 1e-9) + 1e-12
