"""Checks of the modes reference (tools/modes.py, numpy) and of its data.

Run with an interpreter that has numpy:
    python3 -m unittest discover -s tools -p 'modes_test.py'
"""

import math
import os
import sys
import tempfile
import unittest

import numpy as np

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import make_modes_data  # noqa: E402
import modes  # noqa: E402
import reference  # noqa: E402


U = np.finfo(float).eps / 2   # unit roundoff of a double
LAST_DIGIT = 0.5e-10          # the tables' ten decimals


def rows(text):
    return [[float(x) for x in line.split()]
            for line in text.splitlines() if line and not line.startswith("#")]


def comments(text):
    return [line for line in text.splitlines() if line.startswith("#")]


def root_bounds(case, fault):
    """The reference's roots of the case and how far another BLAS/LAPACK
    build may put each: (roots, bound, clustered, A, backward).

    Builds differ by rounding only, and most in K: the power P_i sums
    products of size up to S_i = |E_i| sum_k |Ykron_ik| |E_k|, so it is
    known to about U S_i, and the central difference divides that by the
    step.  Each entry of row i of -M^-1 K is thus uncertain by about
    tau_i = U S_i / (STEP M_i) (growth factors taken as 1, as in LAPACK's
    own error estimates): some 1e-8 on the 9-bus case, where the
    eigensolver's eps ||A|| is 4e-14.  To first order a simple root moves
    by y dA x (right and left eigenvectors, y x = 1), at most |y| T |x|
    for T the entrywise bound; each of the two builds adds that and the
    eigensolver's kappa U ||A||_F, and the tables round to ten decimals.
    First order holds while a root's circle is clear of the others'.  Roots
    whose circles meet (the rotation's double root, defective without
    damping and split by the square root of the rounding; a machine the
    fault cuts off) are known only as eigenvalues of a matrix that close to
    A: the smallest singular value of A - z I at most 2 ||T||_2 + 2 U ||A||_F.
    """
    ykron, emag, delta, m, d = modes.machines(case, fault)
    a = modes.state_matrix(ykron, emag, delta, m, d)
    ng = len(m)
    t = np.zeros_like(a)
    t[ng:, :ng] = (U * emag * (np.abs(ykron) @ emag) / (modes.STEP * m))[:, None]
    lam, x = np.linalg.eig(a)
    y = np.linalg.inv(x)
    norm_a = np.linalg.norm(a, "fro")
    printed = math.sqrt(2.0) * LAST_DIGIT
    bound = np.array([2.0 * (np.abs(y[i]) @ t @ np.abs(x[:, i])) +
                      2.0 * np.linalg.norm(y[i]) * np.linalg.norm(x[:, i]) * U * norm_a +
                      printed for i in range(len(lam))])
    clustered = [any(abs(lam[i] - lam[j]) <= bound[i] + bound[j]
                     for j in range(len(lam)) if j != i) for i in range(len(lam))]
    backward = 2.0 * np.linalg.norm(t, 2) + 2.0 * U * norm_a + printed
    return lam, bound, clustered, a, backward


class ModesReferenceTest(unittest.TestCase):
    def test_single_machine_swings_at_the_closed_form_frequency(self):
        # UNAMAQ: a lossless path of X = 0.20 + 0.30 + 0.05 between the two
        # internal voltages, so K = |E1||E2| cos(d12) / X; without damping
        # w^2 = K (1/M1 + 1/M2).
        case = reference.read_case(os.path.join(ROOT, "examples", "UNAMAQ.EST"))
        e = reference.prefault(case)["e"]
        k = abs(e[0]) * abs(e[1]) * math.cos(math.atan2(e[0].imag, e[0].real) -
                                              math.atan2(e[1].imag, e[1].real)) / 0.55
        m1, m2 = 5.0 / (math.pi * 50.0), 99999.99 / (math.pi * 50.0)
        lam = modes.eigenvalues(case)
        self.assertAlmostEqual(lam[0].imag, math.sqrt(k * (1 / m1 + 1 / m2)), places=7)
        self.assertAlmostEqual(lam[0].real, 0.0, places=7)

    def test_committed_case_and_references_are_those_the_tools_write(self):
        # The case files must be the same to the byte.  The roots are
        # compared as numbers, each within what another BLAS/LAPACK build
        # of the same computation may move it (see root_bounds).
        scratch = tempfile.mkdtemp()
        make_modes_data.write_all(scratch)
        folder = os.path.join(scratch, make_modes_data.FOLDER)
        faults = {}
        for file_name, _, prefault_name, fault_name in make_modes_data.VARIANTS:
            faults[prefault_name] = (file_name, None)
            faults[fault_name] = (file_name, make_modes_data.FAULT)
        written = sorted(os.listdir(folder))
        self.assertIn("MODOS9.EST", written)
        for name in written:
            with open(os.path.join(folder, name)) as a, \
                    open(os.path.join(ROOT, make_modes_data.FOLDER, name)) as b:
                fresh, committed = a.read(), b.read()
            if name.endswith(".txt"):
                self.assertEqual(comments(fresh), comments(committed), msg=name)
                file_name, fault = faults[name]
                case = reference.read_case(os.path.join(folder, file_name))
                self.assert_same_roots(root_bounds(case, fault), rows(committed), name)
            else:
                self.assertEqual(fresh, committed, msg=name)

    def assert_same_roots(self, bounds, committed, name):
        lam, bound, clustered, a, backward = bounds
        self.assertEqual(len(committed), len(lam), msg=name)
        left = list(range(len(lam)))
        for row in committed:
            root = complex(row[0], row[1])
            i = min(left, key=lambda k: abs(lam[k] - root))
            left.remove(i)
            what = "%s: %r" % (name, row)
            if clustered[i]:
                smallest = np.linalg.svd(a - root * np.eye(len(a)), compute_uv=False)[-1]
                self.assertLessEqual(smallest, backward, msg=what)
                continue
            self.assertLessEqual(abs(lam[i] - root), bound[i], msg=what)
            self.assertLessEqual(abs(abs(lam[i].imag) / (2 * math.pi) - row[2]),
                                 bound[i] / (2 * math.pi) + LAST_DIGIT, msg=what)
            if 2 * bound[i] < abs(lam[i]):  # else the root's sign is noise
                self.assertLessEqual(abs(-lam[i].real / abs(lam[i]) - row[3]),
                                     2 * bound[i] / abs(lam[i]) + LAST_DIGIT, msg=what)

    def test_a_root_moved_past_its_noise_is_refused(self):
        # Away from zero a root off by a millionth is wrong beyond any
        # rounding; near zero the double root of the rotation is only known
        # to the square root of the rounding (some 1e-4), so a thousandth.
        for file_name, _, prefault_name, fault_name in make_modes_data.VARIANTS:
            case = reference.read_case(os.path.join(ROOT, make_modes_data.FOLDER, file_name))
            for name, fault in ((prefault_name, None), (fault_name, make_modes_data.FAULT)):
                bounds = root_bounds(case, fault)
                with open(os.path.join(ROOT, make_modes_data.FOLDER, name)) as f:
                    committed = rows(f.read())
                self.assert_same_roots(bounds, committed, name)
                for k, row in enumerate(committed):
                    size = 1e-3 if abs(complex(row[0], row[1])) < 1e-3 else 1e-6
                    for shift in (size, -size, size * 1j):
                        moved = [r[:] for r in committed]
                        moved[k][0] += shift.real
                        moved[k][1] += shift.imag
                        with self.assertRaises(AssertionError,
                                               msg="%s: %r moved by %r" % (name, row, shift)):
                            self.assert_same_roots(bounds, moved, name)


if __name__ == "__main__":
    unittest.main()
