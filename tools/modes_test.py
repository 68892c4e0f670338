"""Checks of the modes reference (tools/modes.py, numpy) and of its data.

Run with an interpreter that has numpy:
    python3 -m unittest discover -s tools -p 'modes_test.py'
"""

import math
import os
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import make_modes_data  # noqa: E402
import modes  # noqa: E402
import reference  # noqa: E402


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
        # compared as numbers: those near zero (the rotation, a machine cut
        # off by the fault) are rounding noise whose digits, and order,
        # change with the LAPACK build under numpy; the others agree to far
        # more than the program's test asks.
        scratch = tempfile.mkdtemp()
        make_modes_data.write_all(scratch)
        folder = os.path.join(scratch, make_modes_data.FOLDER)
        written = sorted(os.listdir(folder))
        self.assertIn("MODOS9.EST", written)
        for name in written:
            with open(os.path.join(folder, name)) as a, \
                    open(os.path.join(ROOT, make_modes_data.FOLDER, name)) as b:
                fresh, committed = a.read(), b.read()
            if name.endswith(".txt"):
                self.assert_same_roots(fresh, committed, name)
            else:
                self.assertEqual(fresh, committed, msg=name)

    def assert_same_roots(self, fresh, committed, name):
        def rows(text):
            return [[float(x) for x in line.split()]
                    for line in text.splitlines() if line and not line.startswith("#")]

        def comments(text):
            return [line for line in text.splitlines() if line.startswith("#")]

        self.assertEqual(comments(fresh), comments(committed), msg=name)
        left = rows(committed)
        self.assertEqual(len(rows(fresh)), len(left), msg=name)
        for row in rows(fresh):
            root = complex(row[0], row[1])
            nearest = min(left, key=lambda r: abs(complex(r[0], r[1]) - root))
            left.remove(nearest)
            gap = abs(complex(nearest[0], nearest[1]) - root)
            if abs(root) < 1e-3:
                self.assertLess(gap, 2e-4, msg="%s: %r" % (name, row))
            else:
                self.assertLess(gap, 1e-9 * abs(root), msg="%s: %r" % (name, row))
                self.assertAlmostEqual(row[2], nearest[2], places=9, msg=name)
                self.assertAlmostEqual(row[3], nearest[3], places=9, msg=name)


if __name__ == "__main__":
    unittest.main()
