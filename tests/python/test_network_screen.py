"""kirvo.screen of a Network against NAME_screen.csv of `kirvo screen NETWORK`."""

import pandas as pd
import pytest

import kirvo
from conftest import ROOT, run_kirvo

MATPOWER = ROOT / "examples" / "matpower"
CASE9_TABLE = MATPOWER / "case9_machines.csv"
CASE39_TABLE = MATPOWER / "case39_machines.csv"

# A chgtab of case9: the outage of branch 4 (5-6) and of generator 2.
CONTAB = """function chgtab = t
%\tlabel prob table row col chgtype newval
chgtab = [
\t1\t0\tCT_TBRCH\t4\tBR_STATUS\tCT_REP\t0;
\t2\t0\tCT_TGEN\t2\tGEN_STATUS\tCT_REP\t0;
];
"""

# (id, network file, machines, kwargs, the command's words); a list or
# table file named in kwargs is written in the test's folder first.
SCREENINGS = [
    ("case9-all", "case9", CASE9_TABLE, dict(), ""),
    ("case9-no-open-absolute", "case9", "typical",
     dict(no_open=True, criterion="absolute", threshold=120.0),
     "--no-open --criterion absolute --threshold 120"),
    ("case9-contab", "case9", CASE9_TABLE, dict(contab="t.m"), "--contab t.m"),
    ("case39-buses", "case39", CASE39_TABLE, dict(buses=[16, "B17"], end=2.0),
     "--bus 16,B17 --end 2"),
    ("case39-list-times", "case39", CASE39_TABLE,
     dict(contingencies="list.txt", fault_time=0.05, step=0.002, tolerance=0.004),
     "--list list.txt --fault-time 0.05 --step 0.002 --tolerance 0.004"),
]

LIST = "# two outages of case39\n16 16-17\n4 4-5 4-14\n"


def write_inputs(folder):
    (folder / "t.m").write_text(CONTAB)
    (folder / "list.txt").write_text(LIST)


def command_table(path, machines, words, folder):
    run_kirvo(["screen", str(path), "--machines", str(machines), *words.split()], cwd=folder)
    return kirvo.read_screen_csv(folder / f"{path.stem}_screen.csv")


@pytest.mark.parametrize("stem, machines, kwargs, words", [s[1:] for s in SCREENINGS],
                         ids=[s[0] for s in SCREENINGS])
def test_screen_is_the_commands_table_value_for_value(stem, machines, kwargs, words, tmp_path,
                                                      monkeypatch):
    write_inputs(tmp_path)
    path = MATPOWER / f"{stem}.m"
    expected = command_table(path, machines, words, tmp_path)
    monkeypatch.chdir(tmp_path)
    found = kirvo.screen(kirvo.read_network(path, machines=machines), jobs=2, **kwargs)
    assert list(found.columns) == list(kirvo.SCREEN_COLUMNS)
    assert len(found) > 0
    pd.testing.assert_frame_equal(found, expected, check_exact=True)


def test_the_table_is_the_same_for_any_count_of_threads():
    network = kirvo.read_network(MATPOWER / "case9.m", machines=CASE9_TABLE)
    one = kirvo.screen(network, jobs=1)
    pd.testing.assert_frame_equal(kirvo.screen(network, jobs=4), one, check_exact=True)
    # Every bus of case9 with each of its branches: 9 branches, two ends.
    assert len(one) == 18
    assert list(one["rank"]) == list(range(1, 19))


def test_a_screening_writes_no_files(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    kirvo.screen(kirvo.read_network(MATPOWER / "case9.m", machines="typical"), buses=[5])
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(buses=[5], contab="t.m"), kirvo.UsageError, "contab"),
    (dict(contingencies="list.txt", contab="t.m"), kirvo.UsageError, "contingencies"),
    (dict(buses=[55]), kirvo.UsageError, "55"),
    (dict(buses=["x5"]), kirvo.UsageError, "x5"),
    (dict(criterion="sideways"), kirvo.UsageError, "criterion"),
    (dict(jobs=0), kirvo.UsageError, "jobs"),
    (dict(tolerance=9.0), kirvo.UsageError, "tolerancia"),
    (dict(contab="missing.m"), kirvo.KirvoError, "missing.m"),
    (dict(contingencies="bad.txt"), kirvo.KirvoError, "bad.txt"),
], ids=["buses-and-contab", "list-and-contab", "missing-bus", "bad-bus", "criterion", "jobs",
        "wide-tolerance", "missing-table", "bad-list-line"])
def test_bad_arguments_are_the_packages_exceptions(kwargs, error, words, tmp_path, monkeypatch):
    write_inputs(tmp_path)
    (tmp_path / "bad.txt").write_text("5 5-99\n")
    monkeypatch.chdir(tmp_path)
    network = kirvo.read_network(MATPOWER / "case9.m", machines="typical")
    with pytest.raises(error, match=words):
        kirvo.screen(network, **kwargs)


def test_an_executor_is_for_case_files_only():
    from concurrent.futures import ThreadPoolExecutor
    network = kirvo.read_network(MATPOWER / "case9.m", machines="typical")
    with ThreadPoolExecutor(1) as pool, pytest.raises(kirvo.UsageError, match="executor"):
        kirvo.screen(network, executor=pool)


@pytest.mark.parametrize("kwargs", [dict(contab="t.m"), dict(criterion="absolute")],
                         ids=["contab", "criterion"])
def test_network_arguments_are_refused_for_a_case(kwargs):
    with pytest.raises(kirvo.UsageError, match="red"):
        kirvo.screen(ROOT / "examples" / "CASE9.EST", **kwargs)
