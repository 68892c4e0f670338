"""Newton-Raphson load flow (polar form) for the example cases.

The transient study starts from a solved load flow: every bus record carries
its voltage magnitude and angle and the generation and load at the bus.  This
module solves that load flow for a case description (tools/cases/*.py) so
that the bus records of the case file are consistent with the network that
the program assembles.

Network model (per unit, the same one the program stamps):

  line k-m, series Z = R + jX, total shunt G + jB:
      Y(k,k) += 1/Z + (G + jB)/2      Y(m,m) += 1/Z + (G + jB)/2
      Y(k,m) -= 1/Z                   Y(m,k) -= 1/Z

  transformer f-t, Z = R + jX on the from (impedance) side, complex ratio
  a = (N1/N2) (cos PHI + j sin PHI) on the to side; N1 or N2 = 0 means 1,
  R = 0 means X/1000000.  As a pi equivalent with the shunts
  y1 = (1 - a)/Z at f and y2 = (a*a - a)/Z at t and the series term a/Z:
      Y(f,f) += 1/Z                   Y(t,t) += a*a/Z
      Y(f,t) -= a/Z                   Y(t,f) -= a/Z
  (a*a, not |a|^2, and the same a/Z on both off-diagonal elements: the
  symmetric model of the program, kept here so the case is consistent).

Loads are constant powers PL + jQL in the load flow; the bus generation
PG + jQG is what the generator of that bus delivers.

Bus kinds: "slack" (V and TH given; PG, QG result), "PV" (PG and V given;
TH and QG result), "PQ" (PG, QG given, normally zero; V and TH result).

Equations, for every bus i with S_i = P_i + jQ_i the net injection:
  S_i = V_i conj(sum_j Y(i,j) V_j)
  P_i = sum_j |V_i||V_j| (G_ij cos th_ij + B_ij sin th_ij)
  Q_i = sum_j |V_i||V_j| (G_ij sin th_ij - B_ij cos th_ij)
with th_ij = th_i - th_j.  Unknowns: TH of every non-slack bus and |V| of
every PQ bus; mismatches dP of every non-slack bus and dQ of every PQ bus.
Newton step: J [dTH; d|V|] = [dP; dQ], J solved by Gaussian elimination
with partial pivoting.  Pure Python, double precision, no numpy.
"""

import cmath
import math

DEG = math.pi / 180.0


def transformer_ratio(n1, n2, phi_deg):
    """Complex ratio a of a transformer record, with the blank defaults."""
    if n1 == 0.0:
        n1 = 1.0
    if n2 == 0.0:
        n2 = 1.0
    r = n1 / n2
    phi = phi_deg * DEG
    return complex(r * math.cos(phi), r * math.sin(phi))


def transformer_impedance(r, x):
    """Series impedance of a transformer record (R = 0 means X/1000000)."""
    if r == 0.0:
        r = x / 1000000.0
    return complex(r, x)


def bus_index(case):
    index = {}
    for i, bus in enumerate(case["buses"]):
        if bus["name"] in index:
            raise ValueError("bus name repeated: %r" % bus["name"])
        index[bus["name"]] = i
    return index


def network_admittance(case):
    """Bus admittance matrix of lines and transformers (no loads, no
    generators), as a list of rows of complex numbers."""
    n = len(case["buses"])
    index = bus_index(case)
    y = [[0j] * n for _ in range(n)]
    for (f, t, r, x, g, b) in case["lines"]:
        k, m = index[f], index[t]
        ys = 1.0 / complex(r, x)
        ysh = 0.5 * complex(g, b)
        y[k][k] += ys + ysh
        y[m][m] += ys + ysh
        y[k][m] -= ys
        y[m][k] -= ys
    for (f, t, r, x, n1, n2, phi) in case["transformers"]:
        k, m = index[f], index[t]
        z = transformer_impedance(r, x)
        a = transformer_ratio(n1, n2, phi)
        y[k][k] += 1.0 / z
        y[m][m] += a * a / z
        y[k][m] -= a / z
        y[m][k] -= a / z
    return y


def injections(y, vm, va):
    """Net complex injection S_i = V_i conj(sum_j Y_ij V_j) at every bus."""
    n = len(vm)
    v = [cmath.rect(vm[i], va[i]) for i in range(n)]
    s = []
    for i in range(n):
        current = sum(y[i][j] * v[j] for j in range(n))
        s.append(v[i] * current.conjugate())
    return s


def solve_linear(a, b):
    """Solve a x = b (real, dense) by Gaussian elimination with partial
    pivoting.  a and b are copied."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        if m[pivot][col] == 0.0:
            raise ZeroDivisionError("singular Jacobian")
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(col + 1, n):
            factor = m[r][col] / m[col][col]
            if factor != 0.0:
                row_r, row_c = m[r], m[col]
                for c in range(col, n + 1):
                    row_r[c] -= factor * row_c[c]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        acc = m[r][n] - sum(m[r][c] * x[c] for c in range(r + 1, n))
        x[r] = acc / m[r][r]
    return x


def jacobian(y, vm, va, s, angle_buses, magnitude_buses):
    """Polar Jacobian d[P(angle_buses); Q(magnitude_buses)] /
    d[TH(angle_buses); |V|(magnitude_buses)]."""
    rows = []

    def dp(i, j):  # (dP_i/dth_j, dP_i/dV_j)
        g, b = y[i][j].real, y[i][j].imag
        if i == j:
            return (-s[i].imag - b * vm[i] ** 2, s[i].real / vm[i] + g * vm[i])
        t = va[i] - va[j]
        return (vm[i] * vm[j] * (g * math.sin(t) - b * math.cos(t)),
                vm[i] * (g * math.cos(t) + b * math.sin(t)))

    def dq(i, j):  # (dQ_i/dth_j, dQ_i/dV_j)
        g, b = y[i][j].real, y[i][j].imag
        if i == j:
            return (s[i].real - g * vm[i] ** 2, s[i].imag / vm[i] - b * vm[i])
        t = va[i] - va[j]
        return (-vm[i] * vm[j] * (g * math.cos(t) + b * math.sin(t)),
                vm[i] * (g * math.sin(t) - b * math.cos(t)))

    for i in angle_buses:
        rows.append([dp(i, j)[0] for j in angle_buses] +
                    [dp(i, j)[1] for j in magnitude_buses])
    for i in magnitude_buses:
        rows.append([dq(i, j)[0] for j in angle_buses] +
                    [dq(i, j)[1] for j in magnitude_buses])
    return rows


def solve(case, tolerance=1e-10, max_iterations=30, log=None):
    """Solve the load flow of a case description.

    Returns a dict with per-bus lists "V" (magnitude), "TH" (degrees), "PG",
    "QG", "PL", "QL", and "iterations" and "mismatch" (the largest |dP| or
    |dQ| after the last iteration, per unit)."""
    buses = case["buses"]
    n = len(buses)
    y = network_admittance(case)
    kinds = [bus["type"] for bus in buses]
    if kinds.count("slack") != 1:
        raise ValueError("a case needs exactly one slack bus")
    pl = [bus.get("PL", 0.0) for bus in buses]
    ql = [bus.get("QL", 0.0) for bus in buses]
    p_scheduled = [bus.get("PG", 0.0) - pl[i] for i, bus in enumerate(buses)]
    q_scheduled = [bus.get("QG", 0.0) - ql[i] for i, bus in enumerate(buses)]
    vm = [bus["V"] if kinds[i] in ("slack", "PV") else 1.0
          for i, bus in enumerate(buses)]
    va = [bus.get("TH", 0.0) * DEG if kinds[i] == "slack" else 0.0
          for i, bus in enumerate(buses)]
    angle_buses = [i for i in range(n) if kinds[i] != "slack"]
    magnitude_buses = [i for i in range(n) if kinds[i] == "PQ"]

    iterations = 0
    while True:
        s = injections(y, vm, va)
        mismatch = ([p_scheduled[i] - s[i].real for i in angle_buses] +
                    [q_scheduled[i] - s[i].imag for i in magnitude_buses])
        worst = max((abs(m) for m in mismatch), default=0.0)
        if log is not None:
            log("  iteracion %2d   desbalance maximo %.3e pu" % (iterations, worst))
        if worst < tolerance:
            break
        if iterations == max_iterations:
            raise RuntimeError("load flow did not converge: mismatch %.3e" % worst)
        jac = jacobian(y, vm, va, s, angle_buses, magnitude_buses)
        step = solve_linear(jac, mismatch)
        for k, i in enumerate(angle_buses):
            va[i] += step[k]
        for k, i in enumerate(magnitude_buses):
            vm[i] += step[len(angle_buses) + k]
        iterations += 1

    pg, qg = [], []
    for i, bus in enumerate(buses):
        if kinds[i] == "slack":
            pg.append(s[i].real + pl[i])
            qg.append(s[i].imag + ql[i])
        elif kinds[i] == "PV":
            pg.append(bus.get("PG", 0.0))
            qg.append(s[i].imag + ql[i])
        else:
            pg.append(bus.get("PG", 0.0))
            qg.append(bus.get("QG", 0.0))
    return {
        "V": vm,
        "TH": [a / DEG for a in va],
        "PG": pg,
        "QG": qg,
        "PL": pl,
        "QL": ql,
        "iterations": iterations,
        "mismatch": worst,
    }


def bus_mismatch(case, vm, th_deg, pg, qg):
    """Largest |dP| and |dQ| over all buses for given bus values (e.g. the
    rounded ones written to the case file), per unit."""
    y = network_admittance(case)
    s = injections(y, vm, [t * DEG for t in th_deg])
    worst = 0.0
    for i, bus in enumerate(case["buses"]):
        net = complex(pg[i] - bus.get("PL", 0.0), qg[i] - bus.get("QL", 0.0))
        worst = max(worst, abs((net - s[i]).real), abs((net - s[i]).imag))
    return worst
