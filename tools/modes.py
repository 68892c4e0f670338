"""Independent reference for the electromechanical modes of a case file.

Reads a case file (NAME.EST) with the column reader of tools/reference.py,
builds its nodal matrix and internal voltages from the circuit equations
(the same module), and then, with numpy alone:

  Kron reduction     Ykron = Ygg - Ygb Ybb^-1 Ybg         (numpy.linalg.solve)
  power at angles    Pe_i(d) = Re E_i conj(sum_j Ykron_ij E_j),
                     E_j = |E_j| e^(j d_j), the prefault internal voltages
  linearisation      K_ij = dPe_i / dd_j by central differences (step 1e-6 rad)
                     at the initial angles d_j = arg E_j
  state matrix       A = [[0, I], [-M^-1 K, -M^-1 D]],  M = H / (pi f)
  eigenvalues        numpy.linalg.eig(A)

With --falla BUS [RF XF] the network is the prefault one with a three-phase
fault 1/(RF + jXF) at BUS (0 taken as 1.0E-11, as the study takes a blank
value), still at the initial angles: the network of a fault period that
starts from the prefault equilibrium.

Nothing here follows the program's order of operations, its single
precision or its analytic Jacobian.

Usage:  python3 tools/modes.py CASE.EST [--falla BUS [RF XF]] [--salida FILE]
prints (or writes to FILE) one line per eigenvalue: re im frequency_hz
damping_ratio, sorted by decreasing imaginary part, then real part.
"""

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402

SOLID = 1.0e-11
STEP = 1.0e-6


def machines(case, fault=None):
    """(Ykron, |E|, initial angles, M, D) of the case, numpy arrays; fault is
    (bus name, rf, xf) or None."""
    pre = reference.prefault(case)
    ng = case["ng"]
    y = np.array(pre["y"], dtype=complex)
    if fault is not None:
        name, rf, xf = fault
        node = reference.find_bus(case, name.ljust(8)[:8]) - 1
        y[node, node] += 1.0 / complex(rf or SOLID, xf or SOLID)
    ykron = y[:ng, :ng] - y[:ng, ng:] @ np.linalg.solve(y[ng:, ng:], y[ng:, :ng])
    e = np.array(pre["e"], dtype=complex)
    m = np.array([g[3] / (math.pi * case["f"]) for g in case["generators"]])
    d = np.array([g[4] for g in case["generators"]])
    return ykron, np.abs(e), np.angle(e), m, d


def powers(ykron, emag, delta):
    e = emag * np.exp(1j * delta)
    return (e * np.conj(ykron @ e)).real


def state_matrix(ykron, emag, delta, m, d):
    ng = len(emag)
    k = np.zeros((ng, ng))
    for j in range(ng):
        up, down = delta.copy(), delta.copy()
        up[j] += STEP
        down[j] -= STEP
        k[:, j] = (powers(ykron, emag, up) - powers(ykron, emag, down)) / (2.0 * STEP)
    a = np.zeros((2 * ng, 2 * ng))
    a[:ng, ng:] = np.eye(ng)
    a[ng:, :ng] = -k / m[:, None]
    a[ng:, ng:] = -np.diag(d / m)
    return a


def eigenvalues(case, fault=None):
    ykron, emag, delta, m, d = machines(case, fault)
    lam = np.linalg.eigvals(state_matrix(ykron, emag, delta, m, d))
    return sorted(lam, key=lambda z: (-z.imag, -z.real))


def table(lam, source, fault=None):
    lines = ["# Eigenvalues of the classical model linearised about the initial angles of %s"
             % source,
             "# by tools/modes.py (numpy: Kron reduction by numpy.linalg.solve, K by central",
             "# differences of the electrical powers, numpy.linalg.eig of the state matrix)"]
    if fault is not None:
        lines.append("# network: prefault with a three-phase fault at %s (RF %g, XF %g)" % fault)
    else:
        lines.append("# network: prefault")
    lines.append("# re im frequency_hz damping_ratio")
    for z in lam:
        r = abs(z)
        zeta = -z.real / r if r > 0.0 else float("nan")
        lines.append("%.10f %.10f %.10f %.10f" % (z.real, z.imag, abs(z.imag) / (2 * math.pi), zeta))
    return "\n".join(lines) + "\n"


def main(argv):
    args = argv[1:]
    if not args:
        print(__doc__)
        return 2
    path, fault, out = args[0], None, None
    rest = args[1:]
    while rest:
        if rest[0] == "--falla":
            name = rest[1]
            if len(rest) >= 4 and not rest[2].startswith("--"):
                fault, rest = (name, float(rest[2]), float(rest[3])), rest[4:]
            else:
                fault, rest = (name, 0.0, 0.0), rest[2:]
        elif rest[0] == "--salida":
            out, rest = rest[1], rest[2:]
        else:
            raise SystemExit("unexpected argument %r" % rest[0])
    case = reference.read_case(path)
    text = table(eigenvalues(case, fault), os.path.basename(path), fault)
    if out is None:
        sys.stdout.write(text)
    else:
        with open(out, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
