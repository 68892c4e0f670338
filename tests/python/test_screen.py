"""kirvo.screen against NAME_screen.csv of `kirvo screen`, on threads and on
the workers of executors."""

import concurrent.futures
import time

import pandas as pd
import pandas.testing
import pytest

import kirvo
from conftest import copy_case, run_kirvo


def program_table(folder, name, options):
    run_kirvo(["screen", name, *options], cwd=folder)
    return kirvo.read_screen_csv(folder / f"{name}_screen.csv")


@pytest.fixture(scope="module")
def case39(tmp_path_factory):
    """(case path, the program's table) of the screening of the 39-bus system."""
    folder = tmp_path_factory.mktemp("case39")
    path = copy_case("CASE39", folder)
    started = time.monotonic()
    table = program_table(folder, "CASE39", ["--jobs", "2"])
    print(f"kirvo screen CASE39 --jobs 2: {time.monotonic() - started:.2f} s")
    return path, table


def assert_same_table(frame, table):
    pandas.testing.assert_frame_equal(frame, table, check_exact=True)


def test_columns_are_the_csv_files(case39):
    path, table = case39
    assert tuple(table.columns) == kirvo.SCREEN_COLUMNS
    assert len(table) == 131  # the README's count for CASE39


@pytest.mark.parametrize("jobs", [1, 3])
def test_threads_give_the_programs_table(case39, jobs):
    path, table = case39
    assert_same_table(kirvo.screen(path, jobs=jobs), table)


def test_a_process_pool_gives_the_programs_table(case39):
    path, table = case39
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        frame = kirvo.screen(path, executor=pool)
    assert_same_table(frame, table)


def test_a_dask_cluster_gives_the_programs_table(case39):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            frame = kirvo.screen(case39[0], executor=client)
    assert_same_table(frame, case39[1])


class PermutingExecutor:
    """An executor whose futures hand back their pairs in reverse order of
    submission (future k gets the pair of task n-1-k): the outcomes must
    still be put back in list order."""

    def __init__(self):
        self.calls = []
        self.results = None

    def submit(self, fn, *args):
        self.calls.append((fn, args))
        return _Deferred(self, len(self.calls) - 1)

    def result_of(self, index):
        if self.results is None:
            self.results = [fn(*args) for fn, args in self.calls]
        return self.results[len(self.calls) - 1 - index]


class _Deferred:
    def __init__(self, executor, index):
        self.executor, self.index = executor, index

    def result(self):
        return self.executor.result_of(self.index)


def test_outcomes_are_ordered_by_their_index_whatever_order_they_come_in(tmp_path):
    path = copy_case("NUEVEBAR", tmp_path)
    table = program_table(tmp_path, "NUEVEBAR", [])
    assert_same_table(kirvo.screen(path, executor=PermutingExecutor()), table)


@pytest.mark.parametrize("name, kwargs, options", [
    ("CASE9", {"buses": ["B8", "B5"], "no_open": True, "scan": True},
     ["--bus", "B8,B5", "--no-open", "--scan"]),
    ("NUEVEBAR", {"fault_time": 0.2, "end": 2.0, "step": 0.005, "tolerance": 0.02},
     ["--fault-time", "0.2", "--end", "2", "--step", "0.005", "--tolerance", "0.02"]),
    ("NUEVEBAR", {"threshold": 90.0}, ["--threshold", "90"]),
    ("DOSMAQ", {}, []),
    ("UNAMAQI", {}, []),
])
def test_options_are_the_commands(tmp_path, name, kwargs, options):
    path = copy_case(name, tmp_path)
    table = program_table(tmp_path, name, options)
    assert_same_table(kirvo.screen(path, jobs=2, **kwargs), table)


def test_a_contingency_list_is_the_commands(tmp_path):
    path = copy_case("NUEVEBAR", tmp_path)
    listed = tmp_path / "lista.txt"
    listed.write_text("# barra   enlaces\nBARRA_7 BARRA_5-BARRA_7\n"
                      "BARRA_7 BARRA_7-BARRA_8 BARRA_5-BARRA_7\n\nBARRA_5\n")
    table = program_table(tmp_path, "NUEVEBAR", ["--list", str(listed)])
    frame = kirvo.screen(path, contingencies=listed)
    assert_same_table(frame, table)
    assert sorted(frame["opened"].tolist()) == sorted(
        ["BARRA_5-BARRA_7", "BARRA_7-BARRA_8; BARRA_5-BARRA_7", ""])


def test_missing_values_and_text_keep_their_kinds():
    from conftest import EXAMPLES
    frame = kirvo.screen(EXAMPLES / "CASE9.EST")
    assert frame["critical_duration_s"].dtype.kind == "f"
    assert frame["fault_bus"].map(type).eq(str).all()
    # Unstable at once: no critical duration, a note that says so.
    at_once = frame[frame["verdict"] == "unstable_at_once"]
    assert len(at_once) > 0 and at_once["critical_duration_s"].isna().all()
    assert at_once["note"].str.contains("inestable").all()
    assert list(frame["rank"]) == list(range(1, len(frame) + 1))
