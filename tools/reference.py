"""Independent reference for the prefault solution of a case file.

Reads a case file (NAME.EST) by its fixed columns and computes, in double
precision and from the circuit equations alone:

  bus i:     V_i = |V| (cos TH + j sin TH)
             I_i = (PG - jQG) / conj(V_i)           current of the generation
             y_i = (PL - jQL) / |V_i|^2             load as a constant admittance
  machine k on bus b, transient reactance xd:
             E_k = V_b + j xd I_b                   internal voltage behind xd
  Ybus over the nodes 1..NG (internal nodes) and NG+1..NG+NB (buses), with
             loads y_i on the bus diagonals; lines as pi equivalents
             (1/Z in series, (G + jB)/2 at each end); transformers with
             1/Z at the from node, a*a/Z at the to node and -a/Z off the
             diagonal (a = N1/N2 at PHI degrees; N1, N2 = 0 mean 1, R = 0
             means X/1000000); each machine linked to its bus by 1/(j xd).
  Kron reduction to the internal nodes (Schur complement):
             Ykron = Ygg - Ygb Ybb^-1 Ybg
  generated power:
             SG_k = E_k conj(sum_j Ykron(k,j) E_j)

If the bus data are a solved load flow, Re SG_k equals PG of machine k's bus.
Nothing here follows the program's own order of operations or its single
precision; the linear algebra is Gaussian elimination with partial pivoting.

Usage:  python3 tools/reference.py CASE.EST [OUTDIR]
writes OUTDIR/reference.txt, OUTDIR/buses.txt and OUTDIR/ykron.txt and
prints the largest |P - PG|.
"""

import cmath
import math
import os
import sys

DEG = math.pi / 180.0

EVENT_WORDS = {
    "CN": "CN", "CONFIG.  NORMAL": "CN",
    "F3": "F3", "FALLA TRIFASICA": "F3",
    "EF": "EF", "EXTINCION FALLA": "EF",
    "AE": "AE", "APERTURA ENLACE": "AE",
    "RE": "RE", "RECIERRE ENLACE": "RE",
    "FS": "FS", "FIN  SIMULACION": "FS",
}


# ---------------------------------------------------------------- reading

def _field(line, start, width):
    """Columns start .. start+width-1 (1-based), blank padded."""
    return line[start - 1:start - 1 + width].ljust(width)


def read_f(line, start, width, decimals):
    """An Fw.d field: blanks ignored, all blank = 0, implied decimals when
    no point is written, optional exponent (E, D or a bare sign)."""
    t = _field(line, start, width).replace(" ", "")
    if t == "":
        return 0.0
    sign = ""
    if t[0] in "+-":
        sign, t = t[0], t[1:]
    mant, exp = t, 0
    cut = None
    for k, ch in enumerate(t):
        if ch in "EeDd":
            cut = (k, k + 1)
            break
        if ch in "+-" and k > 0:
            cut = (k, k)
            break
    if cut is not None:
        mant, exp = t[:cut[0]], int(t[cut[1]:])
    if "." in mant:
        whole, frac = mant.split(".")
        digits, scale = whole + frac, -len(frac)
    else:
        digits, scale = mant, -decimals
    if not digits.isdigit():
        raise ValueError("bad real field %r" % _field(line, start, width))
    return float("%s%se%d" % (sign, digits, scale + exp))


def read_i(line, start, width):
    t = _field(line, start, width).replace(" ", "")
    return int(t) if t else 0


def read_a(line, start, width):
    return _field(line, start, width)


def read_case(path):
    with open(path, "rb") as f:
        raw = f.read().decode("latin-1")
    lines = [l[:-1] if l.endswith("\r") else l for l in raw.split("\n")]
    pos = [0]

    def nxt():
        line = lines[pos[0]]
        pos[0] += 1
        return line

    case = {"titles": [read_a(nxt(), 1, 75), read_a(nxt(), 1, 75)]}
    nxt()
    s = nxt()
    nb, nl, ntr, ng = (read_i(s, 1, 8), read_i(s, 9, 8), read_i(s, 17, 8),
                       read_i(s, 25, 8))
    freq = read_f(s, 33, 8, 2)
    case.update(nb=nb, nl=nl, ntr=ntr, ng=ng, f=freq if freq != 0.0 else 50.0)
    nxt()
    case["buses"] = []
    for _ in range(nb):
        s = nxt()
        case["buses"].append((read_a(s, 1, 8),) +
                             tuple(read_f(s, 9 + 8 * k, 8, 2) for k in range(6)))
    nxt()
    case["lines"] = []
    for _ in range(nl):
        s = nxt()
        case["lines"].append((read_a(s, 1, 8), read_a(s, 9, 8)) +
                             tuple(read_f(s, 17 + 8 * k, 8, 4) for k in range(4)))
    nxt()
    case["transformers"] = []
    for _ in range(ntr):
        s = nxt()
        case["transformers"].append((read_a(s, 1, 8), read_a(s, 9, 8)) +
                                    tuple(read_f(s, 17 + 8 * k, 8, 4) for k in range(5)))
    nxt()
    case["generators"] = []
    for k in range(ng):
        s = nxt()
        name = read_a(s, 1, 8)
        if name.strip() == "":
            name = ("GEN_%d" % (k + 1) if k + 1 < 10 else "GEN_*").ljust(8)
        case["generators"].append((name, read_a(s, 9, 8)) +
                                  tuple(read_f(s, 17 + 8 * j, 8, 2) for j in range(3)))
    nxt()
    case["events"] = []
    for _ in range(10):
        s = nxt()
        word = read_a(s, 33, 15)
        if word.rstrip() not in EVENT_WORDS:
            raise ValueError("unrecognised event word %r" % word)
        ev = {"tinicio": read_f(s, 1, 8, 4), "paso": read_f(s, 9, 8, 4),
              "nimpre": read_i(s, 17, 8), "nvuelco": read_i(s, 25, 8),
              "kind": EVENT_WORDS[word.rstrip()], "word": word,
              "barra1": read_a(s, 48, 8), "barra2": read_a(s, 56, 8),
              "rfalla": read_f(s, 64, 8, 4), "xfalla": read_f(s, 72, 8, 4)}
        case["events"].append(ev)
        if ev["kind"] == "FS":
            break
    return case


# ---------------------------------------------------------------- network

def find_bus(case, name):
    """Node number of the bus of that name (1-based over all nodes; the
    last bus of that name counts)."""
    node = None
    for i, bus in enumerate(case["buses"]):
        if bus[0] == name:
            node = case["ng"] + i + 1
    if node is None:
        raise KeyError("no bus named %r" % name)
    return node


def transformer_terms(r, x, n1, n2, phi_deg):
    """(Z, a) of a transformer record, defaults applied."""
    n1 = 1.0 if n1 == 0.0 else n1
    n2 = 1.0 if n2 == 0.0 else n2
    a = cmath.rect(n1 / n2, phi_deg * DEG)
    z = complex(x / 1000000.0 if r == 0.0 else r, x)
    return z, a


def prefault(case):
    """Bus phasors, currents, load admittances, internal voltages and the
    complete matrix.  Node numbers are 1-based; lists are indexed by
    node - 1."""
    ng, nb = case["ng"], case["nb"]
    nt = ng + nb
    y = [[0j] * nt for _ in range(nt)]
    v, cur, yload = {}, {}, {}
    for i, (name, vm, th, pg, qg, pl, ql) in enumerate(case["buses"]):
        n = ng + i + 1
        v[n] = cmath.rect(vm, th * DEG)
        cur[n] = complex(pg, -qg) / v[n].conjugate()
        yload[n] = complex(pl, -ql) / (vm * vm)
        y[n - 1][n - 1] += yload[n]
    for (f, t, r, x, g, b) in case["lines"]:
        k, m = find_bus(case, f) - 1, find_bus(case, t) - 1
        ys, ysh = 1.0 / complex(r, x), 0.5 * complex(g, b)
        y[k][k] += ys + ysh
        y[m][m] += ys + ysh
        y[k][m] -= ys
        y[m][k] -= ys
    for (f, t, r, x, n1, n2, phi) in case["transformers"]:
        k, m = find_bus(case, f) - 1, find_bus(case, t) - 1
        z, a = transformer_terms(r, x, n1, n2, phi)
        y[k][k] += 1.0 / z
        y[m][m] += a * a / z
        y[k][m] -= a / z
        y[m][k] -= a / z
    e, gen_bus = [], []
    for k, (name, bus, xd, h, d) in enumerate(case["generators"]):
        b = find_bus(case, bus)
        gen_bus.append(b)
        e.append(v[b] + 1j * xd * cur[b])
        yl = 1.0 / complex(0.0, xd)
        y[k][k] += yl
        y[b - 1][b - 1] += yl
        y[k][b - 1] -= yl
        y[b - 1][k] -= yl
    return {"v": v, "i": cur, "yload": yload, "e": e, "gen_bus": gen_bus, "y": y}


def solve_complex(a, b_cols):
    """Solve a X = B for complex dense a (n x n) and B (n x m) by Gaussian
    elimination with partial pivoting; returns X (n x m)."""
    n = len(a)
    m = len(b_cols[0]) if b_cols else 0
    aug = [a[i][:] + b_cols[i][:] for i in range(n)]
    for col in range(n):
        p = max(range(col, n), key=lambda r: abs(aug[r][col]))
        if aug[p][col] == 0:
            raise ZeroDivisionError("singular bus block")
        aug[col], aug[p] = aug[p], aug[col]
        piv = aug[col][col]
        for r in range(col + 1, n):
            fct = aug[r][col] / piv
            if fct != 0:
                rr, rc = aug[r], aug[col]
                for c in range(col, n + m):
                    rr[c] -= fct * rc[c]
    x = [[0j] * m for _ in range(n)]
    for c in range(m):
        for r in range(n - 1, -1, -1):
            acc = aug[r][n + c] - sum(aug[r][k] * x[k][c] for k in range(r + 1, n))
            x[r][c] = acc / aug[r][r]
    return x


def kron(y, ng):
    """Ykron = Ygg - Ygb Ybb^-1 Ybg."""
    nt = len(y)
    if nt == ng:
        return [row[:ng] for row in y[:ng]]
    ybb = [row[ng:] for row in y[ng:]]
    ybg = [row[:ng] for row in y[ng:]]
    x = solve_complex(ybb, ybg)
    out = []
    for i in range(ng):
        row = []
        for j in range(ng):
            row.append(y[i][j] - sum(y[i][ng + k] * x[k][j] for k in range(nt - ng)))
        out.append(row)
    return out


def generated_powers(ykr, e):
    ng = len(e)
    return [e[i] * sum(ykr[i][j] * e[j] for j in range(ng)).conjugate()
            for i in range(ng)]


def bus_voltages_from_machines(y, ng, e):
    """Bus voltages of the linear network driven by the internal voltages:
    Ybb Vb = -Ybg E."""
    nt = len(y)
    ybb = [row[ng:] for row in y[ng:]]
    rhs = [[-sum(y[ng + i][j] * e[j] for j in range(ng))] for i in range(nt - ng)]
    return [row[0] for row in solve_complex(ybb, rhs)]


# ---------------------------------------------------------------- output

def angle_deg(z):
    return math.atan2(z.imag, z.real) / DEG if z.real != 0.0 else 0.0


def write_reference(case, source_name, outdir):
    pre = prefault(case)
    ng = case["ng"]
    ykr = kron(pre["y"], ng)
    sg = generated_powers(ykr, pre["e"])
    vb = bus_voltages_from_machines(pre["y"], ng, pre["e"])
    worst = 0.0
    rows = []
    for k, (name, bus, xd, h, d) in enumerate(case["generators"]):
        b = pre["gen_bus"][k]
        pg = case["buses"][b - ng - 1][3]
        e = pre["e"][k]
        diff = sg[k].real - pg
        worst = max(worst, abs(diff))
        rows.append("%2d %-8s %2d %-8s %12.9f %12.9f %12.9f %12.7f %12.9f %12.9f %12.9f %12.3e" %
                    (k + 1, name.strip(), b, bus.strip(), e.real, e.imag, abs(e),
                     angle_deg(e), sg[k].real, sg[k].imag, pg, diff))
    vdev = max(abs(vb[i] - pre["v"][ng + i + 1]) for i in range(case["nb"]))
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "reference.txt"), "w") as out:
        out.write("# Prefault internal voltages and generated powers of %s\n" % source_name)
        out.write("# computed by tools/reference.py (double precision, circuit equations):\n")
        out.write("#   E = V + j Xd' (PG - jQG)/conj(V) at the machine's bus\n")
        out.write("#   SG = E conj(Ykron E), Ykron = Ygg - Ygb Ybb^-1 Ybg\n")
        out.write("# largest |P - PG| = %.3e pu; largest |Vbus(from E) - Vbus(file)| = %.3e pu\n"
                  % (worst, vdev))
        out.write("# k name bus_node bus_name E_re E_im E_mod E_ang_deg P Q PG_bus P_minus_PG\n")
        for r in rows:
            out.write(r + "\n")
    with open(os.path.join(outdir, "buses.txt"), "w") as out:
        out.write("# Bus currents of the generation and load admittances of %s\n" % source_name)
        out.write("#   I = (PG - jQG)/conj(V), GL + jBL = (PL - jQL)/|V|^2\n")
        out.write("# node name I_re I_im I_mod I_ang_deg GL BL\n")
        for i, bus in enumerate(case["buses"]):
            n = ng + i + 1
            c, yl = pre["i"][n], pre["yload"][n]
            out.write("%2d %-8s %12.9f %12.9f %12.9f %12.7f %12.9f %12.9f\n" %
                      (n, bus[0].strip(), c.real, c.imag, abs(c), angle_deg(c),
                       yl.real, yl.imag))
    with open(os.path.join(outdir, "ykron.txt"), "w") as out:
        out.write("# Prefault matrix reduced to the internal nodes 1..%d of %s\n"
                  % (ng, source_name))
        out.write("# i j re im\n")
        for i in range(ng):
            for j in range(ng):
                out.write("%2d %2d %16.10f %16.10f\n" % (i + 1, j + 1, ykr[i][j].real,
                                                         ykr[i][j].imag))
    return worst, vdev, sg


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    path = argv[1]
    outdir = argv[2] if len(argv) > 2 else os.path.dirname(os.path.abspath(path))
    case = read_case(path)
    worst, vdev, sg = write_reference(case, os.path.basename(path), outdir)
    for k, s in enumerate(sg):
        print("  %-8s P = %10.6f  Q = %10.6f" % (case["generators"][k][0], s.real, s.imag))
    print("%s: largest |P - PG| = %.3e pu, largest bus-voltage deviation %.3e pu"
          % (os.path.basename(path), worst, vdev))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
