"""First-swing check of a case file by a classical-model simulation.

Each machine k is a constant |E_k| behind its transient reactance, with
    d delta_k / dt = omega_k
    M_k d omega_k / dt = Pm_k - Pe_k - D_k omega_k,      M_k = H_k / (pi f)
    Pe_k = Re( E_k conj( sum_j Ykron(k,j) E_j ) ),        E_k = |E_k| e^(j delta_k)
Pm_k is the prefault generated power (tools/reference.py), |E_k| and the
initial delta_k the prefault internal voltage; Ykron is the network of each
period reduced to the internal nodes.  Integration: classical fourth-order
Runge-Kutta with steps of at most 2 ms inside each period, independent of
the program's predictor-corrector.

Periods follow the event records.  The network of each period is the
physical one: a fault adds 1/(RFALLA + jXFALLA) at its node (0 taken as
1.0E-11; faults at one node add up), its extinction removes every fault of
the node, opening a link removes its whole pi equivalent (a transformer with
its ratio terms) and reclosing puts it back, a normal configuration restores
the prefault network.  Timing: with "programa" (default) period k lasts
MAXIT(k) steps of PASO(k), MAXIT = trunc(AXIT) + 1 with AXIT = duration /
PASO, a period with AXIT < 1 is not integrated and the clock starts at
-PASO(1), as the study schedules its steps; with "archivo" each period runs
from its TINICIO to the next one.

Usage:  python3 tools/swing.py CASE.EST [--tiempos programa|archivo]
            [--tabla FILE [--cada SECONDS]]
Prints, per period, the largest spread of the rotor angles (max - min over
the machines, degrees) and the verdict.  With --tabla, writes the angles
(degrees) at every multiple of --cada seconds (default 0.05).
"""

import cmath
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402


def find_node(case, name):
    node = None
    for k, g in enumerate(case["generators"]):
        if g[0] == name:
            node = k + 1
    for i, bus in enumerate(case["buses"]):
        if bus[0] == name:
            node = case["ng"] + i + 1
    if node is None:
        raise KeyError("no node named %r" % name)
    return node


def link_table(case):
    """Per link: (from name, to name, kind, Z, a, from shunt, to shunt)."""
    links = []
    for (f, t, r, x, g, b) in case["lines"]:
        ysh = 0.5 * complex(g, b)
        links.append((f, t, "line", complex(r, x), 1.0, ysh, ysh))
    for (f, t, r, x, n1, n2, phi) in case["transformers"]:
        z, a = reference.transformer_terms(r, x, n1, n2, phi)
        links.append((f, t, "transformer", z, a, (1 - a) / z, (a * a - a) / z))
    return links


def find_link(links, b1, b2):
    found = None
    for k, (f, t, *_rest) in enumerate(links):
        if (f, t) == (b1, b2) or (f, t) == (b2, b1):
            found = k
    if found is None:
        raise KeyError("no link between %r and %r" % (b1, b2))
    return found


def copy(m):
    return [row[:] for row in m]


def change_link(case, ystate, link, sign):
    """Open (sign -1) or reclose (sign +1) a link in ystate."""
    f, t, kind, z, a, sh_f, sh_t = link
    kf = reference.find_bus(case, f) - 1
    kt = reference.find_bus(case, t) - 1
    ys = a / z
    ystate[kf][kf] += sign * (ys + sh_f)
    ystate[kt][kt] += sign * (ys + sh_t)
    ystate[kf][kt] -= sign * ys
    ystate[kt][kf] -= sign * ys


def periods(case, timing):
    """(start time, duration, event) of every period."""
    evs = case["events"]
    out = []
    t = -evs[0]["paso"] if timing == "programa" else evs[0]["tinicio"]
    for k in range(len(evs) - 1):
        ev = evs[k]
        if timing == "programa":
            axit = (evs[k + 1]["tinicio"] - ev["tinicio"]) / ev["paso"]
            duration = (math.trunc(axit) + 1) * ev["paso"] if axit >= 1 else 0.0
        else:
            t = ev["tinicio"]
            duration = evs[k + 1]["tinicio"] - ev["tinicio"]
        out.append((t, duration, ev))
        t += duration
    return out


def electrical_powers(ykr, emag, delta):
    e = [cmath.rect(m, d) for m, d in zip(emag, delta)]
    n = len(e)
    return [(e[i] * sum(ykr[i][j] * e[j] for j in range(n)).conjugate()).real
            for i in range(n)]


def simulate(case, timing="programa", h_max=0.002, sample=None):
    pre = reference.prefault(case)
    ng = case["ng"]
    ybus = pre["y"]
    emag = [abs(e) for e in pre["e"]]
    delta = [math.atan2(e.imag, e.real) for e in pre["e"]]
    omega = [0.0] * ng
    pm = [s.real for s in reference.generated_powers(reference.kron(ybus, ng), pre["e"])]
    m = [g[3] / (math.pi * case["f"]) for g in case["generators"]]
    d = [g[4] for g in case["generators"]]
    names = [g[0] for g in case["generators"]]
    links = link_table(case)
    ystate = copy(ybus)
    yfalla = {}
    summary, table = [], []
    next_sample = [0]  # index of the next sample time, sample * index

    def spread(ang):
        return (max(ang) - min(ang)) / reference.DEG

    def record(t, ang):
        if sample is None:
            return
        while sample * next_sample[0] < t - 1e-9:
            next_sample[0] += 1
        if abs(sample * next_sample[0] - t) <= 1e-9:
            table.append((sample * next_sample[0], [a / reference.DEG for a in ang]))
            next_sample[0] += 1

    for (t0, duration, ev) in periods(case, timing):
        kind = ev["kind"]
        if kind == "CN":
            ystate = copy(ybus)
            yfalla = {}
            for k in range(ng):
                if names[k] == ev["barra1"]:
                    pm[k] = ev["rfalla"]
        elif kind == "F3":
            j = find_node(case, ev["barra1"]) - 1
            rf = ev["rfalla"] if ev["rfalla"] != 0.0 else 1e-11
            xf = ev["xfalla"] if ev["xfalla"] != 0.0 else 1e-11
            yf = 1.0 / complex(rf, xf)
            yfalla[j] = yfalla.get(j, 0j) + yf
            ystate[j][j] += yf
        elif kind == "EF":
            j = find_node(case, ev["barra1"]) - 1
            ystate[j][j] -= yfalla.pop(j, 0j)
        elif kind in ("AE", "RE"):
            link = links[find_link(links, ev["barra1"], ev["barra2"])]
            change_link(case, ystate, link, -1 if kind == "AE" else 1)
        ywork = ystate
        if duration <= 0.0:
            summary.append((t0, 0.0, ev, None))
            continue
        ykr = reference.kron(ywork, ng)

        def deriv(dl, om):
            pe = electrical_powers(ykr, emag, dl)
            return om[:], [(pm[k] - pe[k] - d[k] * om[k]) / m[k] for k in range(ng)]

        def rk4(h):
            k1d, k1w = deriv(delta, omega)
            k2d, k2w = deriv([delta[i] + 0.5 * h * k1d[i] for i in range(ng)],
                             [omega[i] + 0.5 * h * k1w[i] for i in range(ng)])
            k3d, k3w = deriv([delta[i] + 0.5 * h * k2d[i] for i in range(ng)],
                             [omega[i] + 0.5 * h * k2w[i] for i in range(ng)])
            k4d, k4w = deriv([delta[i] + h * k3d[i] for i in range(ng)],
                             [omega[i] + h * k3w[i] for i in range(ng)])
            return ([delta[i] + h / 6 * (k1d[i] + 2 * k2d[i] + 2 * k3d[i] + k4d[i])
                     for i in range(ng)],
                    [omega[i] + h / 6 * (k1w[i] + 2 * k2w[i] + 2 * k3w[i] + k4w[i])
                     for i in range(ng)])

        t, t_end = t0, t0 + duration
        peak = spread(delta)
        record(t, delta)
        while t < t_end - 1e-12:
            # integrate up to the period's end or the next sample time
            stop = t_end
            if sample is not None:
                ts = sample * next_sample[0]
                if t + 1e-9 < ts < stop - 1e-9:
                    stop = ts
            steps = max(1, math.ceil((stop - t) / h_max - 1e-9))
            h = (stop - t) / steps
            for _ in range(steps):
                delta, omega = rk4(h)
                peak = max(peak, spread(delta))
            t = stop
            record(t, delta)
        summary.append((t0, duration, ev, peak))
    return summary, table, spread(delta)


def main(argv):
    args = argv[1:]
    if not args:
        print(__doc__)
        return 2
    opts = {"--tiempos": "programa", "--tabla": None,
            "--cada": "0.05"}
    path = args[0]
    rest = args[1:]
    while rest:
        key, value = rest[0], rest[1]
        if key not in opts:
            raise SystemExit("unknown option %s" % key)
        opts[key] = value
        rest = rest[2:]
    case = reference.read_case(path)
    every = float(opts["--cada"]) if opts["--tabla"] else None
    summary, table, final = simulate(case, opts["--tiempos"], sample=every)
    print("%s (tiempos %s)" % (os.path.basename(path), opts["--tiempos"]))
    worst = 0.0
    for (t0, duration, ev, peak) in summary:
        if peak is None:
            print("  %-2s desde %8.4f s: no se integra (AXIT < 1)" % (ev["kind"], t0))
            continue
        worst = max(worst, peak)
        print("  %-2s desde %8.4f s durante %7.4f s: apertura angular maxima %8.3f grados"
              % (ev["kind"], t0, duration, peak))
    print("  apertura maxima %.3f grados, final %.3f grados: %s" %
          (worst, final, "ESTABLE" if worst < 180.0 else "PIERDE SINCRONISMO"))
    if opts["--tabla"]:
        with open(opts["--tabla"], "w") as out:
            out.write("# Rotor angles (degrees) of %s by tools/swing.py: RK4, steps <= 2 ms,\n"
                      % os.path.basename(path))
            out.write("# timing %s\n" % opts["--tiempos"])
            out.write("# t " + " ".join(g[0].strip() for g in case["generators"]) + "\n")
            for t, ang in table:
                out.write("%7.3f " % t + " ".join("%10.4f" % a for a in ang) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
