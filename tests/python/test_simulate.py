"""kirvo.simulate against the program's own result files, and its Result."""

import filecmp

import numpy as np
import pytest

import kirvo
from conftest import EXAMPLE_CASES, run_kirvo
from result_files import SUFFIXES, agree_arrays, agrees, read_result_array, read_result_file

QUANTITY_OF_SUFFIX = dict(zip(SUFFIXES, kirvo.QUANTITIES))


@pytest.fixture(scope="module", params=EXAMPLE_CASES)
def program_run(request, tmp_path_factory):
    """(case path, folder) of a batch run of an example case by the program."""
    from conftest import copy_case
    folder = tmp_path_factory.mktemp(request.param)
    path = copy_case(request.param, folder)
    run_kirvo([request.param], cwd=folder)
    return path, folder


def test_samples_equal_the_result_files_to_their_printed_decimals(program_run):
    path, folder = program_run
    result = kirvo.simulate(path)
    for suffix in SUFFIXES:
        names, times, rows = read_result_file(folder / f"{path.stem}{suffix}.ADF")
        values = getattr(result, QUANTITY_OF_SUFFIX[suffix])
        assert names == result.machines
        assert values.shape == (len(times), len(names))
        assert result.time.shape == (len(times),)
        for i, (t, row) in enumerate(zip(times, rows)):
            assert agrees(result.time[i], t), (suffix, i, result.time[i], t)
            for m, printed in enumerate(row):
                assert agrees(values[i, m], printed), (suffix, i, names[m], values[i, m], printed)


@pytest.mark.parametrize("name", ["MAXIMO", "MAXIMO9"])
def test_the_long_runs_equal_their_result_files_to_their_printed_decimals(name, tmp_path):
    """The two longest examples (a sample every step of hundreds of thousands),
    compared as whole arrays."""
    from conftest import copy_case
    path = copy_case(name, tmp_path)
    run_kirvo([name], cwd=tmp_path)
    result = kirvo.simulate(path)
    for suffix in SUFFIXES:
        names, times, printed = read_result_array(tmp_path / f"{name}{suffix}.ADF")
        values = getattr(result, QUANTITY_OF_SUFFIX[suffix])
        assert names == result.machines
        assert values.shape == printed.shape
        assert agree_arrays(result.time, times, decimals=3).all(), suffix
        disagree = np.argwhere(~agree_arrays(values, printed))
        assert disagree.size == 0, (suffix, disagree[:3], values[tuple(disagree[0])])


def test_files_written_by_the_package_are_the_programs_byte_for_byte(program_run, case_copy):
    path, folder = program_run
    mine = case_copy(path.stem)
    result = kirvo.simulate(mine, write_files=True)
    written = [f"{path.stem}.SAL", "KIRVOPAX.DBG"] + [f"{path.stem}{s}.ADF" for s in SUFFIXES]
    for name in written:
        assert filecmp.cmp(folder / name, mine.parent / name, shallow=False), name
    # The arrays of a run with files are those of a run in memory.
    in_memory = kirvo.simulate(path)
    for q in kirvo.QUANTITIES:
        np.testing.assert_array_equal(getattr(result, q), getattr(in_memory, q))


def test_verdict_is_the_batch_summarys(program_run):
    path, folder = program_run
    summary = run_kirvo([path.stem, "--json"], cwd=folder)
    import json
    expected = json.loads(summary.stdout)
    assert expected["schema_version"] == 1
    result = kirvo.simulate(path)
    assert result.verdict.stable == expected["stable"]
    assert result.largest_separation == expected["largest_separation_deg"]
    assert [result.verdict.leading, result.verdict.lagging] == expected["largest_separation_between"]
    assert result.verdict.time_of_largest == expected["largest_separation_time_s"]
    reached = expected["threshold_reached"]
    assert result.verdict.reached == (reached is not None)
    if reached is not None:
        assert result.verdict.time_reached == reached["time_s"]
        assert [result.verdict.reached_leading, result.verdict.reached_lagging] == reached["between"]
    assert result.machines == expected["machines"]


def test_arrays_are_owned_by_numpy_one_row_per_sample():
    result = kirvo.simulate(kirvo.read_case(str(_example("NUEVEBAR"))))
    for q in kirvo.QUANTITIES:
        a = getattr(result, q)
        assert a.flags["OWNDATA"] and a.flags["C_CONTIGUOUS"] and a.dtype == np.float64
    assert result.time.flags["OWNDATA"]
    # Every step of NUEVEBAR writes a row: one sample per step, 304 steps.
    assert result.angle.shape == (304, 3)


def test_frame_columns_name_quantity_and_machine():
    result = kirvo.simulate(_example("UNAMAQI"))
    frame = result.to_frame()
    assert list(frame.columns.names) == ["quantity", "machine"]
    assert frame.index.name == "time"
    np.testing.assert_array_equal(frame.index.to_numpy(), result.time)
    for q in kirvo.QUANTITIES:
        for m, machine in enumerate(result.machines):
            np.testing.assert_array_equal(frame[q][machine].to_numpy(), getattr(result, q)[:, m])


def test_events_are_placed_where_the_clock_put_them():
    # Each period takes trunc(duration/step) + 1 steps, one more than its
    # written duration holds, so the clock runs ahead of the written event
    # times by up to one step per period.  NUEVEBAR writes every step, so
    # every event acts at the time of a sample.
    case = kirvo.read_case(_example("NUEVEBAR"))
    result = kirvo.simulate(case)
    assert [p.event for p in result.events] == [e.word for e in case.events]
    assert result.events[0].start == 0.0
    for k, (period, written) in enumerate(zip(result.events[1:], case.events[1:]), start=1):
        assert period.start in set(result.time) or period.event == "FS"
        assert written.start - 1e-9 <= period.start <= written.start + k * 0.01 + 1e-9
    assert result.events[1].bus1 == "BARRA_7"
    assert result.events[-1].start == pytest.approx(result.time[-1], abs=1e-12)


@pytest.mark.parametrize("threshold, stable", [(180.0, False), (1600.0, True)])
def test_threshold_decides_the_verdict(threshold, stable):
    # UNAMAQI loses synchronism: its separation reaches 1569.088 degrees.
    result = kirvo.simulate(_example("UNAMAQI"), threshold=threshold)
    assert result.verdict.stable is stable
    assert result.verdict.threshold == threshold
    assert result.largest_separation == pytest.approx(1569.088, abs=5e-4)


def test_an_edited_case_runs_as_its_written_file(case_copy):
    # Lengthening UNAMAQ's fault from 0.20 s to 0.30 s makes it UNAMAQI.
    case = kirvo.read_case(_example("UNAMAQ"))
    for event in case.events:
        if event.word == "EF":
            event.start = 0.35
    edited = kirvo.simulate(case)
    unstable = kirvo.simulate(_example("UNAMAQI"))
    assert not edited.verdict.stable
    np.testing.assert_array_equal(edited.angle, unstable.angle)


def _example(name):
    from conftest import EXAMPLES
    return EXAMPLES / f"{name}.EST"
