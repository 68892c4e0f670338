"""kirvo.modes against `kirvo modes --json` (which prints 12 significant digits)."""

import json
import math
import pathlib

import pytest

import kirvo
from conftest import EXAMPLE_CASES, run_kirvo


def assert_frame_is(frame, expected):
    """The modes' DataFrame against the command's JSON modes, to its digits."""
    assert len(frame) == len(expected)
    machines = [c[len("participation "):] for c in frame.columns if c.startswith("participation ")]
    for (number, row), mode in zip(frame.iterrows(), expected):
        re, im = mode["eigenvalue_per_s"]
        assert math.isclose(row["real"], re, rel_tol=1e-11, abs_tol=1e-12 * max(1.0, abs(im)))
        assert math.isclose(row["imag"], im, rel_tol=1e-11, abs_tol=1e-12 * max(1.0, abs(re)))
        assert math.isclose(row["frequency_hz"], mode["frequency_hz"], rel_tol=1e-11, abs_tol=1e-13)
        if mode["damping_ratio"] is None:
            assert math.isnan(row["damping_ratio"])
        else:
            assert math.isclose(row["damping_ratio"], mode["damping_ratio"], rel_tol=1e-11,
                                abs_tol=1e-13)
        assert bool(row["zero_mode"]) == mode["zero_mode"]
        assert set(mode["participation"]) <= set(machines)
        for machine in machines:
            factor = mode["participation"].get(machine, 0.0)
            assert math.isclose(row["participation " + machine], factor, rel_tol=1e-11,
                                abs_tol=1e-12)


@pytest.mark.parametrize("name", EXAMPLE_CASES)
@pytest.mark.parametrize("state", [None, 2])
def test_modes_are_the_modes_commands(case_copy, name, state):
    path = case_copy(name)
    options = [] if state is None else ["--state", str(state)]
    printed = run_kirvo(["modes", name, "--json", *options], cwd=path.parent)
    expected = json.loads(printed.stdout)["modes"]
    frame = kirvo.modes(path, state=state)
    assert_frame_is(frame, expected)


def test_nuevebar_machine_3_swings_against_the_others_at_2_11_hz():
    from conftest import EXAMPLES
    frame = kirvo.modes(EXAMPLES / "NUEVEBAR.EST")
    first = frame.iloc[0]
    assert first["frequency_hz"] == pytest.approx(2.11, abs=0.005)
    assert first["damping_ratio"] == pytest.approx(0.046, abs=0.0005)
    assert first["participation MAQ_3"] == 1.0
    # The zero mode comes last.
    assert frame["zero_mode"].iloc[-1] and not frame["zero_mode"].iloc[0]
    assert list(frame.index) == list(range(1, len(frame) + 1))


def test_a_period_that_does_not_exist_is_refused():
    from conftest import EXAMPLES
    with pytest.raises(kirvo.CaseError) as caught:
        kirvo.modes(EXAMPLES / "NUEVEBAR.EST", state=40)
    assert caught.value.kind == "refused"


MATPOWER = pathlib.Path(__file__).resolve().parents[2] / "examples" / "matpower"


@pytest.mark.parametrize("stem, machines", [
    ("case9", "typical"), ("case9", MATPOWER / "case9_machines.csv"),
    ("case39", MATPOWER / "case39_machines.csv"),
], ids=["case9-typical", "case9-table", "case39-table"])
def test_modes_of_a_network_are_the_modes_commands(stem, machines, tmp_path):
    path = MATPOWER / f"{stem}.m"
    printed = run_kirvo(["modes", str(path), "--machines", str(machines), "--json"], cwd=tmp_path)
    expected = json.loads(printed.stdout)["modes"]
    frame = kirvo.modes(kirvo.read_network(path, machines=machines))
    assert_frame_is(frame, expected)
    # n undamped machines: n - 1 swings of some against the others, the
    # zero modes last.
    machines = len([c for c in frame.columns if c.startswith("participation ")])
    swings = frame[~frame["zero_mode"]]
    assert len(swings) == machines - 1
    assert (swings["imag"] > 0).all()
    assert frame["zero_mode"].iloc[-1]


def test_a_network_has_no_periods():
    network = kirvo.read_network(MATPOWER / "case9.m", machines="typical")
    with pytest.raises(kirvo.UsageError, match="state"):
        kirvo.modes(network, state=1)
