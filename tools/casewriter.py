"""Writer of case files (NAME.EST) in the study's fixed columns.

Layout, one record per line (columns counted from 1):

  title 1, title 2                    (A75)
  free line                           (A75)   here: headings of the sizes
  NB NL NTR NG F                      (4I8,F8.2)
  free line                           (A75)   headings of the bus records
  NB bus records                      (A8,6F8.2)   name V TH PG QG PL QL
  free line                           (A75)
  NL line records                     (2A8,4F8.4)  from to R X G B
  free line                           (A75)
  NTR transformer records             (2A8,5F8.4)  from to R X N1 N2 PHI
  free line                           (A75)
  NG generator records                (2A8,3F8.2)  name bus Xd' H D
  event heading                       (A75)
  event records                       (2F8.4,2I8,A15,2A8,2F8.4)
      TINICIO PASO NIMPRE NVUELCO EVENTO BARRA1 BARRA2 RFALLA XFALLA
  closing record "FS" or "FIN  SIMULACION"

Every real is written with an explicit decimal point, which overrides the
implied decimals of its F descriptor, so an F8.2 field can carry a voltage
such as " 1.04000" and an F8.4 field a step such as "0.000004".  Data
values (impedances, loads, steps, times) are written with the fewest
decimals that give back exactly the same double when read; load-flow results
(V, TH, PG, QG) with as many decimals as fit in 7 columns, the 8th column of
the field kept for the sign (a blank or the minus), so that neighbouring
fields always stay apart.  Every field written is read back and checked.
Lines end with a line feed only; trailing blanks are dropped (a short record
reads as if padded with blanks).
"""

WIDTH = 8


def read_real(text, decimals):
    """Value of an F field as the program reads it (blanks ignored, implied
    decimals when no point is written, an optional exponent)."""
    t = text.replace(" ", "")
    if t == "":
        return 0.0
    sign = ""
    if t[0] in "+-":
        sign, t = t[0], t[1:]
    mantissa, exponent = t, 0
    for mark in "EeDd":
        if mark in t:
            mantissa, e = t.split(mark)
            exponent = int(e)
            break
    else:
        for k in range(1, len(t)):
            if t[k] in "+-":
                mantissa, exponent = t[:k], int(t[k:])
                break
    if "." in mantissa:
        whole, frac = mantissa.split(".")
        digits, scale = whole + frac, -len(frac)
    else:
        digits, scale = mantissa, -decimals
    if digits == "":
        digits = "0"
    return float("%s%se%d" % (sign, digits, scale + exponent))


def _check_fits(text, where):
    if len(text) > WIDTH:
        raise ValueError("%s: %r does not fit in %d columns" % (where, text, WIDTH))


def exact_real(value, min_decimals, where=""):
    """The shortest text (with at least min_decimals decimals) that reads
    back as exactly this value, right-justified in 8 columns."""
    for d in range(min_decimals, 9):
        text = "%.*f" % (d, value)
        if float(text) == value and len(text) <= WIDTH:
            if text.startswith("-") and float(text) == 0.0:
                text = text[1:]
            return text.rjust(WIDTH)
    raise ValueError("%s: %r cannot be written exactly in %d columns" % (where, value, WIDTH))


def rounded_real(value, where=""):
    """The value with as many decimals as fit in 7 columns (the 8th for the
    sign), right-justified; returns (text, value as read back)."""
    for d in range(8, -1, -1):
        text = "%.*f" % (d, abs(value))
        if len(text) <= WIDTH - 1:
            if value < 0 and float(text) != 0.0:
                text = "-" + text
            back = read_real(text, 2)
            if abs(back - value) > 0.5 * 10.0 ** (-d) * (1 + 1e-9):
                raise AssertionError("%s: %r read back as %r" % (where, text, back))
            return text.rjust(WIDTH), back
    raise ValueError("%s: %r does not fit in %d columns" % (where, value, WIDTH))


def name_field(name, where=""):
    if len(name) > WIDTH:
        raise ValueError("%s: name %r longer than 8 characters" % (where, name))
    return name.ljust(WIDTH)


def int_field(value):
    text = "%d" % value
    _check_fits(text, "integer")
    return text.rjust(WIDTH)


def optional_real(value, min_decimals, where):
    return " " * WIDTH if value is None else exact_real(value, min_decimals, where)


def heading(slots):
    """A free line with labels placed over the fields: each slot is
    (width, label, 'l' or 'r')."""
    out = ""
    for width, label, align in slots:
        out += label.ljust(width) if align == "l" else label.rjust(width)
    return out


SIZES_HEADING = heading([(8, "NB", "r"), (8, "NL", "r"), (8, "NTR", "r"),
                         (8, "NG", "r"), (8, "F [HZ]", "r")])
BUS_HEADING = heading([(8, "BARRA", "l")] + [(8, k, "r") for k in
                                             ("V", "TH", "PG", "QG", "PL", "QL")])
LINE_HEADING = heading([(8, "DESDE", "l"), (8, "HASTA", "l")] +
                       [(8, k, "r") for k in ("R", "X", "G", "B")])
TRANSFORMER_HEADING = heading([(8, "DESDE", "l"), (8, "HASTA", "l")] +
                              [(8, k, "r") for k in ("R", "X", "N1", "N2", "PHI")])
GENERATOR_HEADING = heading([(8, "MAQUINA", "l"), (8, "BARRA", "l")] +
                            [(8, k, "r") for k in ("XD'", "H", "D")])
EVENT_HEADING = heading([(8, "TINICIO", "r"), (8, "PASO", "r"), (8, "NIMPRE", "r"),
                         (8, "NVUELCO", "r"), (15, " EVENTO", "l"),
                         (8, "BARRA1", "l"), (8, "BARRA2", "l"),
                         (8, "RFALLA", "r"), (8, "XFALLA", "r")])


def bus_values(case, solution):
    """The texts and read-back values of every bus record's six fields."""
    rows = []
    for i, bus in enumerate(case["buses"]):
        where = "bus %s" % bus["name"]
        texts, back = [], []
        for key in ("V", "TH", "PG", "QG"):
            value = solution[key][i]
            given = {"slack": ("V", "TH"), "PV": ("V", "PG"), "PQ": ("PG", "QG")}
            if key in given[bus["type"]]:
                # data of the load flow, not results: written exactly
                text = exact_real(value, 2, where)
                val = read_real(text, 2)
            else:
                text, val = rounded_real(value, where)
            texts.append(text)
            back.append(val)
        for key in ("PL", "QL"):
            text = exact_real(bus.get(key, 0.0), 2, where)
            texts.append(text)
            back.append(read_real(text, 2))
        rows.append((name_field(bus["name"], where), texts, back))
    return rows


def case_lines(case, solution, events):
    """All lines of the case file, without line ends."""
    lines = []
    for title in case["titles"]:
        if len(title) > 75:
            raise ValueError("title longer than 75 characters: %r" % title)
        lines.append(title)
    nb, nl, ntr, ng = (len(case["buses"]), len(case["lines"]),
                       len(case["transformers"]), len(case["generators"]))
    lines.append(SIZES_HEADING)
    lines.append(int_field(nb) + int_field(nl) + int_field(ntr) + int_field(ng) +
                 exact_real(case["frequency"], 2, "frequency"))
    lines.append(BUS_HEADING)
    for name, texts, _ in bus_values(case, solution):
        lines.append(name + "".join(texts))
    lines.append(LINE_HEADING)
    for (f, t, r, x, g, b) in case["lines"]:
        where = "line %s-%s" % (f, t)
        lines.append(name_field(f, where) + name_field(t, where) +
                     "".join(exact_real(v, 4, where) for v in (r, x, g, b)))
    lines.append(TRANSFORMER_HEADING)
    for (f, t, r, x, n1, n2, phi) in case["transformers"]:
        where = "transformer %s-%s" % (f, t)
        # R, N1, N2 or PHI equal to zero are left blank: the program's
        # defaults (X/1000000, 1.0, 1.0, no phase shift) then apply.
        fields = [r, x, n1, n2, phi]
        texts = [" " * WIDTH if (v == 0.0 and k != 1) else exact_real(v, 4, where)
                 for k, v in enumerate(fields)]
        lines.append(name_field(f, where) + name_field(t, where) + "".join(texts))
    lines.append(GENERATOR_HEADING)
    for (name, bus, xd, h, d) in case["generators"]:
        where = "generator %s" % name
        lines.append(name_field(name, where) + name_field(bus, where) +
                     "".join(exact_real(v, 2, where) for v in (xd, h, d)))
    lines.append(EVENT_HEADING)
    for ev in events:
        where = "event %s" % (ev["word"],)
        word = ev["word"]
        if len(word) > 15:
            raise ValueError("event word longer than 15 characters: %r" % word)
        rec = (exact_real(ev["t"], 4, where) +
               optional_real(ev.get("paso"), 4, where) +
               (int_field(ev["nimpre"]) if "nimpre" in ev else " " * WIDTH) +
               (int_field(ev["nvuelco"]) if "nvuelco" in ev else " " * WIDTH) +
               word.ljust(15) +
               name_field(ev.get("barra1", ""), where) +
               name_field(ev.get("barra2", ""), where) +
               optional_real(ev.get("rfalla"), 4, where) +
               optional_real(ev.get("xfalla"), 4, where))
        lines.append(rec)
    return [line.rstrip() for line in lines]


def write_case(path, case, solution, events):
    lines = case_lines(case, solution, events)
    with open(path, "w", newline="\n") as out:
        for line in lines:
            out.write(line + "\n")
    return lines
