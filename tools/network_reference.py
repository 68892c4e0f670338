"""Independent swing curves of a MATPOWER network with classical machines.

A second computation of what the sparse engine (src/sparse) simulates, in
double precision with numpy and scipy.sparse, sharing none of its code or
order of operations:

  reading   the .m file's mpc.baseMVA, mpc.bus, mpc.gen and mpc.branch,
            parsed here;
  network   Ybus = Cf^T Yf + Ct^T Yt + diag(GS + j BS)/baseMVA from the
            branch incidence (pi circuit, tap t = TAP e^{j SHIFT} on the from
            side: Yff = (ys + j b/2)/|t|^2, Yft = -ys/conj(t), Ytf = -ys/t,
            Ytt = ys + j b/2); out-of-service branches and generators and
            isolated buses left out;
  prefault  a polar Newton-Raphson load flow on a sparse Jacobian built
            from dS/dVa = j diag(V) conj(diag(I) - Ybus
            diag(V)) and dS/dVm = diag(V) conj(Ybus diag(V/|V|)) +
            conj(diag(I)) diag(V/|V|), from the stored VM, VA holding the
            stored VM at PV and slack buses when the stored point's largest
            mismatch is under 0.1 pu, else from the generators' VG; then
            each PV or slack bus's Q shared among its generators from QMIN in
            proportion to QMAX - QMIN, and the slack's P change to its first
            generator;
  machines  typical ones: H = 5 s, Xd' = 0.25 pu, D = 0 on the rating S
            (MBASE when the case's MBASE are not all baseMVA, else
            max(PMAX, |PG|), at least 1 MVA); E' = V + j Xd' I,
            I = conj((PG + j QG)/V), M = H S/B / (pi f);
  reduction the loads as admittances (PD - j QD)/B/|V0|^2, each machine's
            1/(j Xd') to its bus, and the network reduced to the machines'
            internal nodes by sparse solves:
                Yred = diag(y) - diag(y) P A^-1 P^T diag(y)
            (A the bus matrix with loads, machines and fault shunts; P the
            machine-to-bus incidence; a solid fault removes its bus from A);
  dynamics  Pe = Re(E conj(Yred E)), M d omega/dt = Pm - Pe,
            d delta/dt = omega, Pm = Pe at rest, integrated by the classical
            fourth-order Runge-Kutta method at a fixed small step, each
            network change at its own instant.

Besides the swing curves, --synchronizing prints the smallest eigenvalues of
M^-1 K at the prefault point, K = dPe/d delta of the reduced network: one is
zero (the common angle), and a negative one means the prefault equilibrium
of the classical machines is unstable (it stays put only while nothing
disturbs it).

Usage:
  network_reference.py CASE.m [--fault BUS --fault-time S --clear S]
      [--open F-T,...] [--end S] [--step S] [--every S] [--frequency HZ]
      [--synchronizing] [-o ANGLES.csv]
The CSV has the column time_s, then one column per in-service generator in
the case's order (its bus number, with :K for the K-th generator row of a
bus), the rotor angles in degrees.
"""

import argparse
import math
import re
import sys

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

DEG = math.pi / 180.0


# ---------------------------------------------------------------- reading

def read_matpower(path):
    """The base, and the bus, gen and branch matrices as float arrays."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    text = re.sub(r"%[^\n]*", "", text)
    base = re.search(r"mpc\.baseMVA\s*=\s*([-+0-9.eE]+)", text)
    if base is None:
        raise ValueError(f"{path}: no mpc.baseMVA")
    tables = {}
    for name in ("bus", "gen", "branch"):
        found = re.search(r"mpc\." + name + r"\s*=\s*\[(.*?)\]", text, re.S)
        if found is None:
            raise ValueError(f"{path}: no mpc.{name}")
        rows = []
        for row in re.split(r"[;\n]", found.group(1)):
            fields = row.replace(",", " ").split()
            if fields:
                rows.append([float(x) for x in fields])
        width = min(len(r) for r in rows)
        tables[name] = np.array([r[:width] for r in rows])
    return float(base.group(1)), tables["bus"], tables["gen"], tables["branch"]


# ---------------------------------------------------------------- network

class Network:
    """The energized buses, their Ybus and the in-service generators."""

    def __init__(self, path):
        self.base, bus, gen, branch = read_matpower(path)
        live = bus[:, 1] != 4
        self.bus = bus[live]
        self.number = self.bus[:, 0].astype(int)
        self.index = {b: i for i, b in enumerate(self.number)}
        n = len(self.number)
        on = (branch[:, 10] > 0) & np.array(
            [int(f) in self.index and int(t) in self.index for f, t in branch[:, :2]])
        self.branch_rows = np.nonzero(on)[0]
        self.branch = branch[on]
        gen_on = (gen[:, 7] > 0) & np.array([int(b) in self.index for b in gen[:, 0]])
        self.gen_rows = np.nonzero(gen_on)[0]
        self.gen = gen[gen_on]
        self.gen_bus = np.array([self.index[int(b)] for b in self.gen[:, 0]], dtype=int)
        # Generator names: bus, and :K when the bus has several rows.
        rows_of_bus = {}
        for b in gen[:, 0].astype(int):
            rows_of_bus[b] = rows_of_bus.get(b, 0) + 1
        seen = {}
        names_all = []
        for b in gen[:, 0].astype(int):
            seen[b] = seen.get(b, 0) + 1
            names_all.append(f"{b}:{seen[b]}" if rows_of_bus[b] > 1 else f"{b}")
        self.gen_name = [names_all[r] for r in self.gen_rows]
        self.f = np.array([self.index[int(b)] for b in self.branch[:, 0]], dtype=int)
        self.t = np.array([self.index[int(b)] for b in self.branch[:, 1]], dtype=int)
        r, x, b = self.branch[:, 2], self.branch[:, 3], self.branch[:, 4]
        ys = 1.0 / (r + 1j * x)
        ratio = np.where(self.branch[:, 8] == 0.0, 1.0, self.branch[:, 8])
        tap = ratio * np.exp(1j * self.branch[:, 9] * DEG)
        self.ytt = ys + 0.5j * b
        self.yff = self.ytt / (tap * np.conj(tap))
        self.yft = -ys / np.conj(tap)
        self.ytf = -ys / tap
        self.shunt = (self.bus[:, 4] + 1j * self.bus[:, 5]) / self.base
        self.n = n

    def ybus(self, closed=None):
        """Ybus with the branches where closed is true (all by default)."""
        keep = np.ones(len(self.f), bool) if closed is None else closed
        f, t = self.f[keep], self.t[keep]
        rows = np.concatenate([f, f, t, t])
        cols = np.concatenate([f, t, f, t])
        vals = np.concatenate([self.yff[keep], self.yft[keep], self.ytf[keep], self.ytt[keep]])
        y = sp.coo_matrix((vals, (rows, cols)), shape=(self.n, self.n)).tocsc()
        return y + sp.diags(self.shunt)

    def branches_between(self, a, b):
        """Positions (in self.branch) of every energized branch between buses a and b."""
        return [k for k in range(len(self.f))
                if {int(self.branch[k, 0]), int(self.branch[k, 1])} == {a, b}]


# ---------------------------------------------------------------- load flow

def load_flow(net, tolerance=1e-10, stored_point_mismatch=0.1, iterations=30):
    """The solved voltages and the generators' PG, QG (pu), Newton-Raphson."""
    y = net.ybus()
    n = net.n
    pd = net.bus[:, 2] / net.base
    qd = net.bus[:, 3] / net.base
    has_gen = np.zeros(n, bool)
    has_gen[net.gen_bus] = True
    kind = np.where(has_gen & (net.bus[:, 1] != 1), 2, 1)
    slack = -1
    for wanted in (3, 2):
        for i in range(n):
            if kind[i] == 2 and net.bus[i, 1] == wanted and slack < 0:
                slack = i
    kind[slack] = 3
    sg = np.zeros(n, complex)
    np.add.at(sg, net.gen_bus, (net.gen[:, 1] + 1j * net.gen[:, 2]) / net.base)
    scheduled = sg - (pd + 1j * qd)
    pv = np.nonzero(kind == 2)[0]
    pq = np.nonzero(kind == 1)[0]
    pvpq = np.concatenate([pv, pq])

    def mismatch(v):
        s = v * np.conj(y @ v)
        d = s - scheduled
        return np.concatenate([d.real[pvpq], d.imag[pq]])

    vm = net.bus[:, 7].copy()
    va = net.bus[:, 8] * DEG
    v = vm * np.exp(1j * va)
    stored = np.max(np.abs(mismatch(v)))
    if stored >= stored_point_mismatch:
        first_vg = {}
        for g, b in zip(net.gen, net.gen_bus):
            first_vg.setdefault(b, g[5])
        for b, vg in first_vg.items():
            if kind[b] != 1:
                vm[b] = vg
        v = vm * np.exp(1j * va)
    for _ in range(iterations):
        f = mismatch(v)
        if np.max(np.abs(f)) < tolerance:
            break
        i = y @ v
        dv = sp.diags(v)
        dva = 1j * dv @ np.conj(sp.diags(i) - y @ dv)
        dvm = dv @ np.conj(y @ sp.diags(v / np.abs(v))) + np.conj(sp.diags(i)) @ sp.diags(v / np.abs(v))
        j = sp.bmat([[dva.real[pvpq][:, pvpq], dvm.real[pvpq][:, pq]],
                     [dva.imag[pq][:, pvpq], dvm.imag[pq][:, pq]]]).tocsc()
        dx = spla.spsolve(j, -f)
        va[pvpq] += dx[:len(pvpq)]
        vm[pq] += dx[len(pvpq):]
        v = vm * np.exp(1j * va)
    else:
        raise RuntimeError("load flow did not converge")
    s = v * np.conj(y @ v)
    pg = net.gen[:, 1] / net.base
    qg = net.gen[:, 2] / net.base
    for b in np.unique(net.gen_bus):
        if kind[b] == 1:
            continue
        at = np.nonzero(net.gen_bus == b)[0]
        q = s[b].imag + qd[b]
        qmin = net.gen[at, 4] / net.base
        qmax = net.gen[at, 3] / net.base
        span = qmax.sum() - qmin.sum()
        if span == 0.0:
            qg[at] = q / len(at)
        else:
            qg[at] = qmin + (q - qmin.sum()) * (qmax - qmin) / span
        if kind[b] == 3:
            pg[at[0]] = s[b].real + pd[b] - pg[at[1:]].sum()
    return v, pg, qg


# ---------------------------------------------------------------- machines

class Machines:
    def __init__(self, net, v, pg, qg, frequency=60.0, h=5.0, xd=0.25):
        mbase = net.gen[:, 6]
        rated = np.any(mbase != net.base)
        rating = mbase if rated else np.maximum(net.gen[:, 8], np.abs(net.gen[:, 1]))
        rating = np.maximum(rating, 1.0)
        to_system = rating / net.base
        self.xd = xd / to_system
        self.m = h * to_system / (math.pi * frequency)
        self.y = 1.0 / (1j * self.xd)
        vb = v[net.gen_bus]
        current = np.conj((pg + 1j * qg) / vb)
        emf = vb + 1j * self.xd * current
        self.e = np.abs(emf)
        self.delta0 = np.angle(emf)
        self.bus = net.gen_bus
        self.count = len(self.e)


def reduced_admittance(net, machines, v0, closed, faults):
    """Yred of the machines' internal nodes for one network state.

    faults: {bus index: shunt admittance, or None for a solid fault}."""
    n = net.n
    load = (net.bus[:, 2] - 1j * net.bus[:, 3]) / net.base / np.abs(v0) ** 2
    diag = load.copy()
    np.add.at(diag, machines.bus, machines.y)
    solid = np.zeros(n, bool)
    for b, shunt in faults.items():
        if shunt is None:
            solid[b] = True
        else:
            diag[b] += shunt
    a = (net.ybus(closed) + sp.diags(diag)).tocsc()
    keep = np.nonzero(~solid)[0]
    where = -np.ones(n, int)
    where[keep] = np.arange(len(keep))
    a = a[keep][:, keep].tocsc()
    rhs = np.zeros((len(keep), machines.count), complex)
    live = where[machines.bus] >= 0
    cols = np.nonzero(live)[0]
    rhs[where[machines.bus[live]], cols] = machines.y[live]
    z = spla.splu(a).solve(rhs)  # node voltages per unit internal EMF
    coupling = np.zeros((machines.count, machines.count), complex)
    coupling[cols, :] = z[where[machines.bus[live]], :]
    return np.diag(machines.y) - machines.y[:, None] * coupling


def electrical_power(yred, e, delta):
    emf = e * np.exp(1j * delta)
    return (emf * np.conj(yred @ emf)).real


# ---------------------------------------------------------------- the run

def simulate(net, machines, v0, events, end, step, every):
    """Angles (degrees) at the sample instants 0, every, 2 every, ... end.

    events: (time, kind, data) with kind 'fault' (bus index, shunt or None),
    'clear' (bus index) or 'open' (branch positions)."""
    closed = np.ones(len(net.f), bool)
    faults = {}
    yred = reduced_admittance(net, machines, v0, closed, faults)
    delta = machines.delta0.copy()
    omega = np.zeros(machines.count)
    pm = electrical_power(yred, machines.e, delta)

    def rate(d, w):
        return w, (pm - electrical_power(yred, machines.e, d)) / machines.m

    instants = sorted({t for t, _, _ in events if 0.0 < t < end})
    edges = [0.0] + instants + [end]
    samples = [round(k * every, 12) for k in range(int(round(end / every)) + 1)]
    times, angles = [], []
    next_sample = 0

    def record(t):
        nonlocal next_sample
        while next_sample < len(samples) and abs(samples[next_sample] - t) < 1e-9:
            times.append(samples[next_sample])
            angles.append(delta / DEG)
            next_sample += 1

    record(0.0)
    for start, stop in zip(edges[:-1], edges[1:]):
        acting = [e for e in events if e[0] == start or (start == 0.0 and e[0] < 0.0)]
        if acting:
            for _, kind, data in acting:
                if kind == "fault":
                    faults[data[0]] = data[1]
                elif kind == "clear":
                    faults.pop(data, None)
                elif kind == "open":
                    closed[data] = False
            yred = reduced_admittance(net, machines, v0, closed, faults)
        steps = max(1, int(math.ceil((stop - start) / step - 1e-6)))
        h = (stop - start) / steps
        for s in range(1, steps + 1):
            k1d, k1w = rate(delta, omega)
            k2d, k2w = rate(delta + 0.5 * h * k1d, omega + 0.5 * h * k1w)
            k3d, k3w = rate(delta + 0.5 * h * k2d, omega + 0.5 * h * k2w)
            k4d, k4w = rate(delta + h * k3d, omega + h * k3w)
            delta = delta + h / 6.0 * (k1d + 2 * k2d + 2 * k3d + k4d)
            omega = omega + h / 6.0 * (k1w + 2 * k2w + 2 * k3w + k4w)
            record(start + s * h)
    return np.array(times), np.array(angles)


def synchronizing_eigenvalues(machines, yred):
    """Eigenvalues of M^-1 dPe/d delta at the prefault angles, ascending."""
    emf = machines.e * np.exp(1j * machines.delta0)
    # dPe_i/d delta_j = Re(E_i conj(Y_ij j E_j)) for j != i, the diagonal
    # the negative sum of the row (a common angle changes nothing).
    k = (emf[:, None] * np.conj(yred * (1j * emf)[None, :])).real
    np.fill_diagonal(k, 0.0)
    np.fill_diagonal(k, -k.sum(axis=1))
    # A lossy network makes K unsymmetric: general eigenvalues, sorted by
    # real part.  Each is the square of a mode's angular frequency.
    lam = np.linalg.eigvals(k / machines.m[:, None])
    return np.sort_complex(lam)


def parse_events(net, args):
    events = []
    if args.fault is not None:
        if args.fault not in net.index:
            raise SystemExit(f"bus {args.fault} is not energized")
        bus = net.index[args.fault]
        shunt = None if args.fault_r == 0.0 and args.fault_x == 0.0 else 1.0 / complex(
            args.fault_r, args.fault_x)
        events.append((args.fault_time, "fault", (bus, shunt)))
        if args.clear is not None:
            events.append((args.clear, "clear", bus))
            for pair in filter(None, (args.open or "").split(",")):
                a, b = (int(x) for x in pair.split("-"))
                found = net.branches_between(a, b)
                if not found:
                    raise SystemExit(f"no energized branch {pair}")
                events.append((args.clear, "open", found))
    return events


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("case")
    p.add_argument("--fault", type=int)
    p.add_argument("--fault-time", type=float, default=0.1)
    p.add_argument("--fault-r", type=float, default=0.0)
    p.add_argument("--fault-x", type=float, default=0.0)
    p.add_argument("--clear", type=float)
    p.add_argument("--open")
    p.add_argument("--end", type=float, default=1.0)
    p.add_argument("--step", type=float, default=2e-4)
    p.add_argument("--every", type=float, default=0.01)
    p.add_argument("--frequency", type=float, default=60.0)
    p.add_argument("--synchronizing", action="store_true")
    p.add_argument("-o", "--output")
    args = p.parse_args(argv)
    net = Network(args.case)
    v0, pg, qg = load_flow(net)
    machines = Machines(net, v0, pg, qg, args.frequency)
    if args.synchronizing:
        closed = np.ones(len(net.f), bool)
        yred = reduced_admittance(net, machines, v0, closed, {})
        lam = synchronizing_eigenvalues(machines, yred)
        print(f"{machines.count} machines; smallest eigenvalues of M^-1 dPe/d delta (1/s^2):")
        for x in lam[:8]:
            print(f"  {x.real:.6g} {x.imag:+.3g}j")
        negative = np.sum(lam.real < -1e-6 * np.max(np.abs(lam)))
        print(f"negative: {negative}")
        return 0
    times, angles = simulate(net, machines, v0, parse_events(net, args), args.end, args.step,
                             args.every)
    out = open(args.output, "w") if args.output else sys.stdout
    out.write("time_s," + ",".join(net.gen_name) + "\n")
    for t, row in zip(times, angles):
        out.write(f"{t:.6f}," + ",".join(f"{x:.9f}" for x in row) + "\n")
    if args.output:
        out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
