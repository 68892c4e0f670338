"""The refusals of a network study as kirvo.CaseError and kirvo.UsageError:
each with the message `kirvo run` prints for the same input, and the file,
line, field and value a script reads."""

import shutil

import pytest

import kirvo
from conftest import KUNDUR_DYR, KUNDUR_RAW, MATPOWER, run_kirvo

CASE9 = MATPOWER / "case9.m"


def edited(source, folder, name, line, old, new):
    """A copy of source with one text of one line (1-based) replaced."""
    lines = source.read_text().split("\n")
    assert old in lines[line - 1], lines[line - 1]
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    path = folder / name
    path.write_text("\n".join(lines))
    return path


def command_message(args, folder, status):
    """What kirvo run prints on standard error, with the package's head."""
    done = run_kirvo(["run", *args], cwd=folder, check=False)
    assert done.returncode == status, done.stderr
    message = done.stderr.rstrip("\n")
    assert message.startswith("kirvo run: ")
    return "kirvo: " + message[len("kirvo run: "):]


def test_an_unreadable_matpower_value_names_file_line_column_and_value(tmp_path):
    path = edited(CASE9, tmp_path, "bad.m", 30, "2\t2\t0", "2\t2\tx0")
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.read_network(path, machines="typical")
    e = caught.value
    assert (e.file, e.line, e.field, e.value, e.kind) == (str(path), 30, "column 6", "'x0'", None)
    assert str(e) == command_message([str(path), "--machines", "typical"], tmp_path, 1)


def test_an_unreadable_machine_table_value_names_the_table(tmp_path):
    table = tmp_path / "maquinas.csv"
    table.write_text("bus,H,xd,D\n1,23.64,0.0608,0\n2,abc,0.1198,0\n3,3.01,0.1813,0\n")
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.read_network(CASE9, machines=table)
    e = caught.value
    assert (e.file, e.line, e.field, e.value) == (str(table), 3, "column 3", "'abc'")
    assert str(e) == command_message([str(CASE9), "--machines", str(table)], tmp_path, 1)


@pytest.mark.parametrize("edit_raw, line, old, new, reason", [
    (True, 5, "     2,", "     x,", "campo I: no es un numero"),
    (False, 1, "      1 ", "      x ", "campo BUS: no es un numero"),
], ids=["raw", "dyr"])
def test_an_unreadable_psse_field_names_its_file_line_and_value(tmp_path, edit_raw, line, old,
                                                               new, reason):
    raw, dyr = tmp_path / "kundur.raw", tmp_path / "kundur.dyr"
    shutil.copyfile(KUNDUR_RAW, raw)
    shutil.copyfile(KUNDUR_DYR, dyr)
    bad = edited(raw if edit_raw else dyr, tmp_path, raw.name if edit_raw else dyr.name, line,
                 old, new)
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.read_network(raw, dyr=dyr)
    e = caught.value
    assert (e.file, e.line, e.value, e.reason) == (str(bad), line, "'x'", reason)
    printed = run_kirvo(["run", str(raw), "--dyr", str(dyr)], cwd=tmp_path, check=False)
    assert printed.returncode == 1
    assert str(e) == printed.stderr.rstrip("\n")


# (id, what is done to case9.m, read_network's machines, simulate's
#  keywords, the command's words after the file, its status, kind)
REFUSED = [
    ("missing-file", None, "typical", None, ["--machines", "typical"], 1, None),
    ("island", [(52, "250\t0\t0\t1\t", "250\t0\t0\t0\t"), (53, "150\t0\t0\t1\t", "150\t0\t0\t0\t")],
     "typical", None, ["--machines", "typical"], 2, "refused"),
    ("load-flow", [(33, "\t90\t30\t", "\t9000\t3000\t")], "typical", {},
     ["--machines", "typical"], 1, None),
]


@pytest.mark.parametrize("edits, machines, run, words, status, kind",
                         [r[1:] for r in REFUSED], ids=[r[0] for r in REFUSED])
def test_a_network_the_study_cannot_take_is_a_case_error(tmp_path, edits, machines, run, words,
                                                         status, kind):
    path = tmp_path / "red.m"
    if edits is not None:
        shutil.copyfile(CASE9, path)
        for line, old, new in edits:
            path = edited(path, tmp_path, "red.m", line, old, new)
    with pytest.raises(kirvo.CaseError) as caught:
        network = kirvo.read_network(path, machines=machines)
        assert run is not None, "read_network should have refused it"
        kirvo.simulate(network, **run)
    e = caught.value
    assert e.kind == kind and e.file == str(path) and e.line is None
    # An input failure keeps the head of the program's diagnostics; a
    # refusal is the study's reason alone, as for a case file.
    expected = command_message([str(path), *words], tmp_path, status)
    assert str(e) == (expected if kind is None else expected[len("kirvo: "):])


# (id, read_network's keywords, simulate's keywords or None, the command's words)
MISUSED = [
    ("no-machines", {}, None, []),
    ("dyr-and-table", {"dyr": "x.dyr", "machines": "t.csv"}, None,
     ["--dyr", "x.dyr", "--machines", "t.csv"]),
    ("ignore-unsupported-for-matpower", {"machines": "typical", "ignore_unsupported": True}, None,
     ["--machines", "typical", "--ignore-unsupported"]),
    ("raw-version-for-matpower", {"machines": "typical", "raw_version": 33}, None,
     ["--machines", "typical", "--raw-version", "33"]),
    ("unknown-bus", {"machines": "typical"}, dict(fault=99), ["--machines", "typical", "--fault", "99"]),
    ("clear-without-fault", {"machines": "typical"}, dict(clear=0.2),
     ["--machines", "typical", "--clear", "0.2"]),
    ("clear-before-fault", {"machines": "typical"}, dict(fault=8, fault_time=0.3, clear=0.2),
     ["--machines", "typical", "--fault", "8", "--fault-time", "0.3", "--clear", "0.2"]),
    ("no-such-circuit", {"machines": "typical"}, dict(fault=8, clear=0.2, open="4-9:2"),
     ["--machines", "typical", "--fault", "8", "--clear", "0.2", "--open", "4-9:2"]),
    ("reclose-not-opened", {"machines": "typical"},
     dict(fault=8, clear=0.2, open="8-9", reclose=("7-8", 0.5)),
     ["--machines", "typical", "--fault", "8", "--clear", "0.2", "--open", "8-9",
      "--reclose", "7-8@0.5"]),
    ("no-such-generator", {"machines": "typical"}, dict(trip_generator="2:2@1"),
     ["--machines", "typical", "--trip-generator", "2:2@1"]),
    ("too-many-steps", {"machines": "typical"}, dict(end=20.0, step=1e-5),
     ["--machines", "typical", "--end", "20", "--step", "1e-5"]),
]


@pytest.mark.parametrize("read, run, words", [m[1:] for m in MISUSED], ids=[m[0] for m in MISUSED])
def test_a_call_the_command_would_refuse_is_a_usage_error_with_its_message(tmp_path, read, run,
                                                                            words):
    expected = command_message([str(CASE9), *words], tmp_path, 3)
    expected = expected[len("kirvo: "):].removesuffix(" (vea kirvo run --help)")
    with pytest.raises(kirvo.UsageError) as caught:
        network = kirvo.read_network(CASE9, **read)
        assert run is not None, "read_network should have refused it"
        kirvo.simulate(network, **run)
    assert str(caught.value) == expected


@pytest.mark.parametrize("kwargs, message", [
    (dict(open="8x9", fault=8, clear=0.2), "open: '8x9' no es una rama F-T o F-T:ID"),
    (dict(open=[(8, 9, 0)], fault=8, clear=0.2), "open: '0' no es un numero de circuito"),
    (dict(open="8-9:", fault=8, clear=0.2), "open: '' no es un ID de circuito (vacio)"),
    (dict(open=[(8, 9, " '' ")], fault=8, clear=0.2), "open: ' '' ' no es un ID de circuito"),
    (dict(reclose="8-9", fault=8, clear=0.2, open="8-9"), "reclose: '8-9' no lleva @S"),
    (dict(trip_generator="2:@1"), "trip_generator: '2:@1' tiene un ID vacio"),
    (dict(fault=-3), "fault: '-3' no es un numero de barra"),
    (dict(fault=8.5), "fault: '8.5' no es un numero de barra"),
    (dict(fault_r=-0.1, fault=8), "fault_r necesita una resistencia en pu no negativa"),
    (dict(step=0), "step necesita un numero positivo de segundos"),
    (dict(criterion="other"), "criterion es relative o absolute, no 'other'"),
])
def test_arguments_python_cannot_pass_to_the_command_are_usage_errors(kwargs, message):
    network = kirvo.read_network(CASE9, machines="typical")
    with pytest.raises(kirvo.UsageError) as caught:
        kirvo.simulate(network, **kwargs)
    assert str(caught.value).startswith(message)


def test_a_run_whose_samples_would_not_fit_in_memory_is_refused_before_it_starts(monkeypatch):
    import kirvo.network
    network = kirvo.read_network(CASE9, machines="typical")
    # 3 s at 1 ms: 3002 samples of 3 machines, 40 bytes each.
    monkeypatch.setattr(kirvo.network, "_memory_limit", lambda: 3002 * 3 * 40)
    assert kirvo.simulate(network).angle.shape == (3001, 3)
    monkeypatch.setattr(kirvo.network, "_memory_limit", lambda: 3002 * 3 * 40 - 1)
    with pytest.raises(kirvo.UsageError, match="guardaria 3002 muestras de 3 maquinas"):
        kirvo.simulate(network)
