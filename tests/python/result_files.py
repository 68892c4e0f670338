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


def read_result_array(path):
    """(machine names, times, values) of one result file as NumPy arrays
    (samples, and samples x machines), NaN for a field of asterisks: the
    reader for the long runs, whose files hold hundreds of thousands of
    lines."""
    import numpy as np

    data = pathlib.Path(path).read_bytes()
    lines = data.split(b"\r\n")
    heading = lines[1].decode("latin-1")
    count = (len(heading) - 8) // 12
    names = [heading[8 + 12 * m + 4:8 + 12 * m + 12].rstrip() for m in range(count)]
    width = 8 + 11 * count
    body = [line for line in lines[2:] if line]
    assert all(len(line) == width for line in body), path
    fields = [("lead", "S2"), ("time", "S6")]
    for m in range(count):
        fields += [(f"gap{m}", "S2"), (f"v{m}", "S9")]
    records = np.frombuffer(b"".join(body), dtype=np.dtype(fields))

    def numbers(column):
        text = np.where(np.char.find(column, b"*") >= 0, b"nan", column)
        return text.astype(np.float64)

    times = numbers(records["time"])
    values = np.column_stack([numbers(records[f"v{m}"]) for m in range(count)])
    return names, times, values


def agree_arrays(values, printed, decimals=3):
    """agrees() over whole arrays: True where each value prints as printed."""
    import numpy as np

    close = np.abs(values - printed) <= 0.5 * 10.0 ** -decimals * (1 + 1e-9) + 1e-12
    too_wide = ~np.isfinite(values) | (values >= 99999.9995) | (values <= -9999.9995)
    return np.where(np.isnan(printed), too_wide, close)
