"""Tests of the example tools: the load flow, the case-file writer, the
independent reference and the classical-model check.

Run:  python3 -m unittest discover -s tools -p 'test_*.py'
Expected values come from closed-form circuits worked out here, not from the
tools' own output.
"""

import cmath
import math
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import casewriter  # noqa: E402
import equal_area  # noqa: E402
import loadflow  # noqa: E402
import make_examples  # noqa: E402
import reference  # noqa: E402
import swing  # noqa: E402


def two_bus(x=0.3, p=0.9, v1=1.0, v2=1.0):
    """A PV bus sending p over a lossless reactance x to the slack."""
    return {
        "titles": ["PRUEBA", ""],
        "frequency": 50.0,
        "buses": [{"name": "A", "type": "PV", "V": v1, "PG": p},
                  {"name": "B", "type": "slack", "V": v2, "TH": 0.0}],
        "lines": [("A", "B", 0.0, x, 0.0, 0.0)],
        "transformers": [],
        "generators": [("GA", "A", 0.2, 5.0, 0.0), ("GB", "B", 0.05, 99999.99, 0.0)],
    }


class LoadFlowTest(unittest.TestCase):
    def test_lossless_link_carries_power_at_the_angle_of_the_power_angle_curve(self):
        # P = V1 V2 sin(th) / X, and each end supplies half of the
        # reactive loss X I^2 when V1 = V2.
        sol = loadflow.solve(two_bus())
        th = math.asin(0.9 * 0.3)
        self.assertAlmostEqual(sol["TH"][0], math.degrees(th), places=9)
        self.assertAlmostEqual(sol["PG"][1], -0.9, places=9)
        i2 = abs(cmath.rect(1.0, th) - 1.0) ** 2 / 0.3 ** 2
        self.assertAlmostEqual(sol["QG"][0], 0.5 * 0.3 * i2, places=9)
        self.assertAlmostEqual(sol["QG"][1], 0.5 * 0.3 * i2, places=9)
        self.assertLess(sol["mismatch"], 1e-10)

    def test_transformer_stamp_is_the_symmetric_complex_ratio_model(self):
        z, n1, phi = complex(0.01, 0.1), 1.05, -3.0
        case = {"buses": [{"name": "F"}, {"name": "T"}], "lines": [],
                "transformers": [("F", "T", z.real, z.imag, n1, 0.0, phi)]}
        y = loadflow.network_admittance(case)
        a = cmath.rect(n1, math.radians(phi))
        expected = [[1 / z, -a / z], [-a / z, a * a / z]]
        for i in range(2):
            for j in range(2):
                self.assertAlmostEqual(abs(y[i][j] - expected[i][j]), 0.0, places=12)

    def test_blank_transformer_resistance_means_a_millionth_of_the_reactance(self):
        case = {"buses": [{"name": "F"}, {"name": "T"}], "lines": [],
                "transformers": [("F", "T", 0.0, 0.08, 0.0, 0.0, 0.0)]}
        y = loadflow.network_admittance(case)
        self.assertAlmostEqual(abs(y[0][0] - 1 / complex(0.08e-6, 0.08)), 0.0, places=12)

    def test_jacobian_matches_finite_differences(self):
        case = make_examples.load_case("nuevebar").CASE
        y = loadflow.network_admittance(case)
        n = len(case["buses"])
        vm = [1.0 + 0.01 * k for k in range(n)]
        va = [0.02 * k - 0.05 for k in range(n)]
        angle_buses, magnitude_buses = list(range(1, n)), list(range(3, n))
        s = loadflow.injections(y, vm, va)
        jac = loadflow.jacobian(y, vm, va, s, angle_buses, magnitude_buses)

        def f(vm_, va_):
            s_ = loadflow.injections(y, vm_, va_)
            return [s_[i].real for i in angle_buses] + [s_[i].imag for i in magnitude_buses]

        eps = 1e-7
        unknowns = [("a", i) for i in angle_buses] + [("m", i) for i in magnitude_buses]
        for col, (kind, i) in enumerate(unknowns):
            vp, ap, vn, an = vm[:], va[:], vm[:], va[:]
            if kind == "a":
                ap[i] += eps
                an[i] -= eps
            else:
                vp[i] += eps
                vn[i] -= eps
            numeric = [(p - q) / (2 * eps) for p, q in zip(f(vp, ap), f(vn, an))]
            for row in range(len(unknowns)):
                self.assertAlmostEqual(jac[row][col], numeric[row], places=5)


class CaseWriterTest(unittest.TestCase):
    def test_fields_read_back_as_the_program_reads_them(self):
        table = [
            ("    1234", 2, 12.34),     # implied decimals of F8.2
            ("    -530", 2, -5.3),
            ("    -5.3", 2, -5.3),
            ("  0.0576", 4, 0.0576),
            ("        ", 4, 0.0),
            ("  1.0E-3", 4, 0.001),
            ("  12-2  ", 2, 0.0012),    # sign-only exponent, implied decimals
            (" 1 2    ", 2, 0.12),      # blanks are ignored
        ]
        for text, d, value in table:
            self.assertAlmostEqual(casewriter.read_real(text, d), value, places=15, msg=text)
            self.assertAlmostEqual(reference.read_f(text, 1, 8, d), value, places=15, msg=text)

    def test_rounded_results_keep_a_column_for_the_sign(self):
        table = [(1.0400004, " 1.04000"), (-2.2165812, "-2.21658"),
                 (15.664267, " 15.6643"), (-0.9, "-0.90000"), (-1e-9, " 0.00000")]
        for value, text in table:
            self.assertEqual(casewriter.rounded_real(value)[0], text)

    def test_data_values_are_written_exactly_or_refused(self):
        self.assertEqual(casewriter.exact_real(0.0576, 4), "  0.0576")
        self.assertEqual(casewriter.exact_real(0.000004, 4), "0.000004")
        self.assertEqual(casewriter.exact_real(99999.99, 2), "99999.99")
        with self.assertRaises(ValueError):
            casewriter.exact_real(0.123456789, 4)

    def test_records_put_every_field_in_its_columns(self):
        case = two_bus()
        sol = loadflow.solve(case)
        events = [{"t": 0.0, "paso": 0.01, "nimpre": 10, "nvuelco": 1, "word": "CN"},
                  {"t": 0.1, "paso": 0.01, "word": "F3", "barra1": "A", "xfalla": 0.05},
                  {"t": 1.0, "word": "FIN  SIMULACION"}]
        lines = casewriter.case_lines(case, sol, events)
        self.assertEqual(lines[3], "       2       1       0       2   50.00")
        self.assertEqual(lines[5][:8], "A       ")
        self.assertEqual(lines[11][:8], "GA      ")
        fault = lines[-2].ljust(79)
        self.assertEqual(fault[32:47], "F3".ljust(15))
        self.assertEqual(fault[47:55], "A".ljust(8))
        self.assertEqual(fault[71:79], "  0.0500")
        self.assertEqual(lines[-1][32:47], "FIN  SIMULACION")


class ReferenceTest(unittest.TestCase):
    def write(self, case, events):
        sol = loadflow.solve(case)
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "PRUEBA.EST")
        casewriter.write_case(path, case, sol, events)
        return path

    def test_two_machines_through_reactances_follow_the_power_angle_curve(self):
        path = self.write(two_bus(), [{"t": 0.0, "paso": 0.01, "word": "CN"},
                                      {"t": 1.0, "word": "FS"}])
        case = reference.read_case(path)
        pre = reference.prefault(case)
        e1, e2 = pre["e"]
        ykr = reference.kron(pre["y"], 2)
        # a series chain of reactances 0.2 + 0.3 + 0.05 between E1 and E2
        ys = 1 / complex(0, 0.55)
        for (i, j, v) in [(0, 0, ys), (1, 1, ys), (0, 1, -ys), (1, 0, -ys)]:
            self.assertAlmostEqual(abs(ykr[i][j] - v), 0.0, places=9)
        sg = reference.generated_powers(ykr, pre["e"])
        d = cmath.phase(e1) - cmath.phase(e2)
        self.assertAlmostEqual(sg[0].real, abs(e1) * abs(e2) * math.sin(d) / 0.55, places=12)
        self.assertAlmostEqual(sg[0].real, 0.9, places=5)  # the PG of the case

    def test_loads_become_admittances_at_the_bus_voltage(self):
        case = two_bus()
        case["buses"][1].update(PL=0.5, QL=0.2)
        case["buses"][0].update(PL=1.0, QL=-0.1, V=1.05)
        path = self.write(case, [{"t": 0.0, "paso": 0.01, "word": "CN"},
                                 {"t": 1.0, "word": "FS"}])
        parsed = reference.read_case(path)
        pre = reference.prefault(parsed)
        self.assertAlmostEqual(pre["yload"][3].real, 1.0 / 1.05 ** 2, places=12)
        self.assertAlmostEqual(pre["yload"][3].imag, 0.1 / 1.05 ** 2, places=12)
        self.assertAlmostEqual(pre["yload"][4].real, 0.5, places=12)
        self.assertAlmostEqual(pre["yload"][4].imag, -0.2, places=12)

    def test_examples_reproduce_their_bus_generation(self):
        for name in ("NUEVEBAR", "DOSMAQ", "UNAMAQ", "MAXIMO"):
            case = reference.read_case(os.path.join(ROOT, "examples", name + ".EST"))
            pre = reference.prefault(case)
            sg = reference.generated_powers(reference.kron(pre["y"], case["ng"]), pre["e"])
            for s, b in zip(sg, pre["gen_bus"]):
                pg = case["buses"][b - case["ng"] - 1][3]
                self.assertLess(abs(s.real - pg), 1e-5, msg=name)


class SwingTest(unittest.TestCase):
    def test_solid_fault_on_one_machine_follows_the_constant_acceleration_parabola(self):
        case = reference.read_case(os.path.join(ROOT, "examples", "UNAMAQ.EST"))
        fig = equal_area.figures(case)
        case["events"] = case["events"][:2] + [dict(case["events"][3], tinicio=0.15)]
        _, table, _ = swing.simulate(case, timing="archivo", sample=0.05)
        fault_row = [row for t, row in table if abs(t - 0.15) < 1e-9][0]
        expected = fig["delta1"] + 0.5 * fig["accel"] * 0.1 ** 2
        self.assertAlmostEqual(math.radians(fault_row[0]), expected, places=5)

    def test_critical_clearing_time_agrees_with_equal_areas(self):
        import critical_clearing
        case = reference.read_case(os.path.join(ROOT, "examples", "UNAMAQ.EST"))
        lo, hi, _ = critical_clearing.critical(case, "archivo")
        self.assertAlmostEqual(lo, equal_area.figures(case)["tc"], delta=2e-4)


class ExamplesTest(unittest.TestCase):
    def test_committed_examples_and_data_are_those_the_tools_write(self):
        # rewrite every example and its data into a scratch tree and compare
        scratch = tempfile.mkdtemp()
        for sub in ("examples",):
            os.makedirs(os.path.join(scratch, sub))
        script = ("import sys; sys.path.insert(0, %r); import make_examples as m; "
                  "m.ROOT = %r; m.main(['x'])" % (TOOLS, scratch))
        subprocess.run([sys.executable, "-c", script], check=True, stdout=subprocess.DEVNULL)
        written = [os.path.join("examples", n)
                   for n in os.listdir(os.path.join(scratch, "examples"))]
        for folder in os.listdir(os.path.join(scratch, "tests", "data")):
            written += [os.path.join("tests", "data", folder, n)
                        for n in os.listdir(os.path.join(scratch, "tests", "data", folder))]
        self.assertIn(os.path.join("examples", "NUEVEBAR.EST"), written)
        for rel in sorted(written):
            with open(os.path.join(ROOT, rel)) as a, open(os.path.join(scratch, rel)) as b:
                self.assertEqual(a.read(), b.read(), msg=rel)


if __name__ == "__main__":
    unittest.main()
