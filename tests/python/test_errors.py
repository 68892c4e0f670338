"""The program's failures as kirvo.CaseError and kirvo.UsageError: the
program's own message, the fields a script reads, never a crash."""

import pickle

import pytest

import kirvo
from conftest import EXAMPLES, copy_case, run_kirvo

API = [
    ("read_case", lambda p: kirvo.read_case(p)),
    ("simulate", lambda p: kirvo.simulate(p)),
    ("critical_clearing_time", lambda p: kirvo.critical_clearing_time(p)),
    ("screen", lambda p: kirvo.screen(p)),
    ("modes", lambda p: kirvo.modes(p)),
]


def edited_case(folder, name, line, old, new):
    """NUEVEBAR with one text replaced in one line (1-based), as NAME.EST."""
    lines = (EXAMPLES / "NUEVEBAR.EST").read_text().split("\n")
    assert old in lines[line - 1]
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    path = folder / f"{name}.EST"
    path.write_text("\n".join(lines))
    return path


# (name, line, old text, new text, line, field, value, reason) of case
# files that cannot be read: the line of the file and the field at fault.
UNREADABLE = [
    ("LETRA", 17, "0.0920", "0.09X0", 17, "F8.4 columns 25-32", "'  0.09X0'",
     "Bad value during floating point read"),
    ("ENTERO", 4, "       6", "     6.5", 4, "I8 columns 9-16", "'     6.5'",
     "Bad value during integer read"),
]


@pytest.mark.parametrize("name, line, old, new, at, field, value, reason", UNREADABLE)
@pytest.mark.parametrize("call", [c for _, c in API], ids=[n for n, _ in API])
def test_unreadable_field_names_line_field_and_value(tmp_path, call, name, line, old, new, at,
                                                     field, value, reason):
    path = edited_case(tmp_path, name, line, old, new)
    with pytest.raises(kirvo.CaseError) as caught:
        call(path)
    e = caught.value
    assert (e.file, e.line, e.field, e.value, e.reason, e.kind) == (
        str(path), at, field, value, reason, None)
    # The message is the diagnostic `kirvo cct` prints for the same file.
    printed = run_kirvo(["cct", name], cwd=tmp_path, check=False)
    assert printed.returncode == 1
    assert str(e) == printed.stderr.rstrip("\n")


def test_end_of_file_names_the_record_that_is_missing(tmp_path):
    lines = (EXAMPLES / "NUEVEBAR.EST").read_text().split("\n")
    path = tmp_path / "CORTO.EST"
    path.write_text("\n".join(lines[:20]) + "\n")
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.simulate(path)
    assert (caught.value.line, caught.value.reason) == (21, "End of file")


@pytest.mark.parametrize("name, line, old, new, refusal", [
    ("CERO", 18, "  0.0320  0.1610", "  0.0000  0.0000",
     "LINEA DE TRANSMISION 3 (LINEA 18 DEL ARCHIVO): R = 0.0000 Y X = 0.0000"),
    ("SINBARRA", 28, "MAQ_2   BARRA_2", "MAQ_2   BARRA_X", "BARRA_X"),
])
@pytest.mark.parametrize("call", [c for _, c in API], ids=[n for n, _ in API])
def test_refused_case_carries_the_refusal(tmp_path, call, name, line, old, new, refusal):
    path = edited_case(tmp_path, name, line, old, new)
    with pytest.raises(kirvo.CaseError) as caught:
        call(path)
    e = caught.value
    assert e.kind == "refused" and e.file == str(path)
    assert e.line is None and e.field is None
    assert refusal in str(e)


def test_refusal_message_is_the_cct_commands(tmp_path):
    path = edited_case(tmp_path, "CERO", 18, "  0.0320  0.1610", "  0.0000  0.0000")
    printed = run_kirvo(["cct", "CERO"], cwd=tmp_path, check=False)
    assert printed.returncode == 2
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.critical_clearing_time(path)
    assert printed.stderr == f"kirvo cct: {caught.value}\n"


@pytest.mark.parametrize("call", [c for _, c in API], ids=[n for n, _ in API])
def test_missing_file_is_a_case_error_naming_it(tmp_path, call):
    with pytest.raises(kirvo.CaseError) as caught:
        call(tmp_path / "NOHAY")
    e = caught.value
    assert e.file == str(tmp_path / "NOHAY.EST")
    assert e.reason == "Cannot open file"
    assert "No such file or directory" in str(e)


@pytest.mark.parametrize("name, message", [
    ("A" * 31, "ERROR: EL NOMBRE DEL ARCHIVO FUENTE SUPERA LOS  30 CARACTERES ADMITIDOS"),
    ("NUEVE\tBAR", "ERROR: EL NOMBRE DEL ARCHIVO FUENTE CONTIENE UN CARACTER DE CONTROL "
                   "(\\t EN LA POSICION 6)"),
])
def test_a_name_the_program_refuses_is_refused(tmp_path, name, message):
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.simulate(tmp_path / name)
    assert str(caught.value) == message and caught.value.kind == "refused"


@pytest.mark.parametrize("call, message", [
    (lambda: kirvo.simulate(EXAMPLES / "NUEVEBAR.EST", threshold=-1),
     "threshold necesita un numero positivo de grados, no '-1'"),
    (lambda: kirvo.simulate(EXAMPLES / "NUEVEBAR.EST", threshold=float("inf")),
     "threshold necesita un numero finito de grados, no 'inf'"),
    (lambda: kirvo.critical_clearing_time(EXAMPLES / "NUEVEBAR.EST", tolerance=5.0),
     "la tolerancia (5.0000 s) es mayor que el rango de duraciones de la falla (2.4800 s)"),
    (lambda: kirvo.screen(EXAMPLES / "NUEVEBAR.EST", buses=["NOHAY"]), "NOHAY"),
    (lambda: kirvo.screen(EXAMPLES / "NUEVEBAR.EST", jobs=0),
     "jobs necesita un entero de al menos 1"),
    (lambda: kirvo.screen(EXAMPLES / "NUEVEBAR.EST", fault_time=0.12345),
     "fault_time necesita un tiempo de 0 a 999.9999 s con a lo sumo cuatro decimales"),
    (lambda: kirvo.screen(EXAMPLES / "NUEVEBAR.EST", end=0.05),
     "el fin de la simulacion (0.0500 s) debe ser posterior a la falla (0.1000 s)"),
    (lambda: kirvo.modes(EXAMPLES / "NUEVEBAR.EST", state=0),
     "state necesita un numero de periodo (1, 2, ...), no '0'"),
    (lambda: kirvo.simulate(kirvo.read_case(EXAMPLES / "NUEVEBAR.EST"), write_files=True),
     "write_files=True necesita la ruta de un archivo de caso"),
    (lambda: kirvo.simulate(42), "se espera un kirvo.Case o la ruta de un archivo de caso"),
    (lambda: kirvo.simulate(""), "falta el nombre del caso"),
])
def test_bad_arguments_are_usage_errors(call, message):
    with pytest.raises(kirvo.UsageError) as caught:
        call()
    assert message in str(caught.value)


def test_unknown_link_in_a_contingency_list_names_its_line(tmp_path):
    listed = tmp_path / "lista.txt"
    listed.write_text("# barra enlaces\nBARRA_7 BARRA_5-BARRA_7\nBARRA_7 BARRA_1-BARRA_9\n")
    # A list file that does not read is an input failure, as in the program.
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.screen(EXAMPLES / "NUEVEBAR.EST", contingencies=listed)
    assert caught.value.file.endswith("lista.txt")
    assert caught.value.line == 3
    assert "BARRA_1-BARRA_9" in str(caught.value)


def test_a_case_with_values_its_file_cannot_hold_is_a_case_error():
    case = kirvo.read_case(EXAMPLES / "NUEVEBAR.EST")
    case.buses[0].pl = float("nan")
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.simulate(case)
    assert caught.value.reason == "Value is not finite"


def test_a_case_with_a_character_no_case_file_holds_is_a_usage_error():
    case = kirvo.read_case(EXAMPLES / "NUEVEBAR.EST")
    case.machines[0].name = "MÁQ€"
    with pytest.raises(kirvo.UsageError):
        kirvo.simulate(case)


def test_fault_at_a_bus_without_one_is_a_case_error():
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.critical_clearing_time(EXAMPLES / "NUEVEBAR.EST", bus="BARRA_1")
    assert caught.value.kind == "refused" and "BARRA_1" in str(caught.value)


def test_case_errors_survive_pickling(tmp_path):
    path = edited_case(tmp_path, "LETRA", 17, "0.0920", "0.09X0")
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.simulate(path)
    again = pickle.loads(pickle.dumps(caught.value))
    assert type(again) is kirvo.CaseError
    assert vars(again) == vars(caught.value) and str(again) == str(caught.value)
