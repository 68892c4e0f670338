"""kirvo.critical_clearing_time against `kirvo cct --json`."""

import json
from dataclasses import asdict

import pytest

import kirvo
from conftest import EXAMPLE_CASES, run_kirvo


def as_cct_json(ct):
    """A ClearingTime in the shape of the cct command's JSON object."""
    d = asdict(ct)
    d["range"] = {"low": ct.range[0], "high": ct.range[1]}
    d["trials"] = [dict(asdict(t), verdict="stable" if t.stable else "unstable")
                   for t in ct.trials]
    for t in d["trials"]:
        del t["stable"]
    d["stable_intervals"] = [list(i) for i in ct.stable_intervals]
    for key in ("opened", "criterion", "engine"):  # a network's search only
        if d[key] is None:
            del d[key]
    return d


# The JSON's names carry their units; the package's attributes do not.
UNIT_SUFFIXES = ("_s", "_deg")


def without_units(value):
    if isinstance(value, list):
        return [without_units(v) for v in value]
    if not isinstance(value, dict):
        return value
    plain = {}
    for key, v in value.items():
        for suffix in UNIT_SUFFIXES:
            if key.endswith(suffix):
                key = key[: -len(suffix)]
                break
        plain[key] = without_units(v)
    return plain


def expected_json(case_copy, name, options):
    path = case_copy(name)
    printed = run_kirvo(["cct", name, "--json", *options], cwd=path.parent)
    expected = without_units(json.loads(printed.stdout))
    assert expected.pop("schema_version") == 1
    expected.setdefault("stable_intervals", [])
    if expected["stable_intervals"] is None:
        expected["stable_intervals"] = []
    return path, expected


OPTIONS = [
    ({}, []),
    ({"scan": True}, ["--scan"]),
    ({"tolerance": 0.02}, ["--tolerance", "0.02"]),
    ({"threshold": 120.0}, ["--threshold", "120"]),
]


@pytest.mark.parametrize("name", EXAMPLE_CASES)
@pytest.mark.parametrize("kwargs, options", OPTIONS, ids=["default", "scan", "tolerance", "threshold"])
def test_search_is_the_cct_commands(case_copy, name, kwargs, options):
    path, expected = expected_json(case_copy, name, options)
    found = kirvo.critical_clearing_time(path, **kwargs)
    assert as_cct_json(found) == expected


def test_fault_at_a_named_bus(case_copy):
    # CASE39 has one fault, at B16: naming it gives the same search.
    path, expected = expected_json(case_copy, "CASE39", ["--bus", "B16"])
    assert as_cct_json(kirvo.critical_clearing_time(path, bus="B16")) == expected
    assert expected["fault_bus"] == "B16"


def test_unamaq_brackets_the_equal_area_fault_duration():
    # The equal-area critical fault duration of UNAMAQ is tc = 0.257943 s
    # (tests/data/unamaq/README.md).  The simulated fault lasts whole steps
    # of 1 ms and its first step moves no angle, so the last stable
    # duration is tc rounded to the step, up to one step later.
    from conftest import EXAMPLES
    found = kirvo.critical_clearing_time(EXAMPLES / "UNAMAQ.EST")
    assert found.verdict == "bracketed"
    assert found.unstable_duration - found.stable_duration == pytest.approx(0.001, abs=1e-9)
    assert 0.257943 - 0.001 <= found.stable_duration <= 0.257943 + 0.001


def test_an_edited_case_is_searched_as_its_file(case_copy):
    path = case_copy("NUEVEBAR")
    case = kirvo.read_case(path)
    assert kirvo.critical_clearing_time(case) == kirvo.critical_clearing_time(path)
