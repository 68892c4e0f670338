"""kirvo.read_case: the records of a case file as Python data, and a Case
studied in place of its file."""

import copy

import numpy as np
import pytest

import kirvo
from conftest import EXAMPLE_CASES, EXAMPLES


def test_nuevebar_records_as_written():
    # examples/README.md: loads 1.25 + j0.50 at BARRA_5, 0.90 + j0.30 at
    # BARRA_6, 1.00 + j0.35 at BARRA_8; Xd' 0.0608, 0.1198, 0.1813; H 23.64,
    # 6.40, 3.01 s; D 0.10, 0.04, 0.02; transformer R left blank.
    case = kirvo.read_case(EXAMPLES / "NUEVEBAR.EST")
    assert case.name == "NUEVEBAR"
    assert case.titles[0].startswith("SISTEMA DE 9 BARRAS Y 3 MAQUINAS")
    assert case.frequency == 60.0
    loads = {b.name: (b.pl, b.ql) for b in case.buses if b.pl or b.ql}
    assert loads == {"BARRA_5": (1.25, 0.50), "BARRA_6": (0.90, 0.30), "BARRA_8": (1.00, 0.35)}
    assert [(m.name, m.bus, m.xd, m.h, m.d) for m in case.machines] == [
        ("MAQ_1", "BARRA_1", 0.0608, 23.64, 0.10),
        ("MAQ_2", "BARRA_2", 0.1198, 6.40, 0.04),
        ("MAQ_3", "BARRA_3", 0.1813, 3.01, 0.02)]
    assert [t.r for t in case.transformers] == [0.0, 0.0, 0.0]
    assert (case.transformers[2].n1, case.transformers[2].n2) == (1.05, 1.025)
    assert len(case.lines) == 6 and case.lines[2].from_bus == "BARRA_5"
    assert [e.word for e in case.events] == ["CN", "F3", "EF", "AE", "RE", "FS"]
    assert (case.events[3].bus1, case.events[3].bus2) == ("BARRA_5", "BARRA_7")
    assert case.events[1].report_interval == 10 and case.events[1].file_interval == 1


def test_long_event_words_are_kept_as_written():
    case = kirvo.read_case(EXAMPLES / "DOSMAQ.EST")
    assert case.events[0].word == "CONFIG.  NORMAL"
    assert case.events[-1].word == "FIN  SIMULACION"
    assert case.events[1].fault_x == 0.05 and case.events[1].fault_r == 0.0


@pytest.mark.parametrize("spelling", ["NUEVEBAR", "NUEVEBAR.EST"])
def test_a_case_is_named_with_or_without_its_suffix(spelling):
    case = kirvo.read_case(EXAMPLES / spelling)
    assert case.name == "NUEVEBAR" and len(case.buses) == 9


@pytest.mark.parametrize("name", EXAMPLE_CASES)
def test_a_case_read_and_studied_is_its_file_studied(name):
    path = EXAMPLES / f"{name}.EST"
    from_file = kirvo.simulate(path)
    from_case = kirvo.simulate(copy.deepcopy(kirvo.read_case(path)))
    assert from_case.machines == from_file.machines
    np.testing.assert_array_equal(from_case.time, from_file.time)
    for q in kirvo.QUANTITIES:
        np.testing.assert_array_equal(getattr(from_case, q), getattr(from_file, q))
    assert from_case.verdict == from_file.verdict


def test_a_changed_inertia_changes_the_swing():
    case = kirvo.read_case(EXAMPLES / "UNAMAQ.EST")
    stable = kirvo.simulate(case)
    case.machines[0].h = 2.5  # half the inertia: the same fault loses synchronism
    assert stable.verdict.stable and not kirvo.simulate(case).verdict.stable


def test_every_byte_of_a_name_survives(tmp_path):
    # Case files are bytes; a name with a Latin-1 byte comes back as written.
    text = (EXAMPLES / "UNAMAQ.EST").read_bytes().replace(b"GEN     ", b"GEN\xd1    ")
    (tmp_path / "ENE.EST").write_bytes(text)
    case = kirvo.read_case(tmp_path / "ENE.EST")
    assert case.machines[0].name == "GEN\u00d1"
    result = kirvo.simulate(case)
    assert result.machines[0] == "GEN\u00d1"
