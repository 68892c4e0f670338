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
        scratch = tempfile.mkdtemp()
        make_modes_data.write_all(scratch)
        folder = os.path.join(scratch, make_modes_data.FOLDER)
        written = sorted(os.listdir(folder))
        self.assertIn("MODOS9.EST", written)
        for name in written:
            with open(os.path.join(folder, name)) as a, \
                    open(os.path.join(ROOT, make_modes_data.FOLDER, name)) as b:
                self.assertEqual(a.read(), b.read(), msg=name)


if __name__ == "__main__":
    unittest.main()
