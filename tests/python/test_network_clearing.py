"""kirvo.critical_clearing_time of a Network against `kirvo cct NETWORK --json`."""

import json

import pytest

import kirvo
from conftest import NETWORKS, ROOT, run_kirvo
from test_clearing import as_cct_json, without_units

# (id, network, kwargs, the command's words)
SEARCHES = [
    ("case9-open", "case9", dict(fault=7, open="7-8"), "--fault 7 --open 7-8"),
    ("case9-typical-two-opens", "case9-typical", dict(fault=8, open=[(7, 8), "8-9"]),
     "--fault 8 --open 7-8,8-9"),
    ("case9-scan-stable-throughout", "case9-typical",
     dict(fault=9, scan=True, step=0.01, end=1.0, fault_time=0.05),
     "--fault 9 --scan --step 0.01 --end 1 --fault-time 0.05"),
    ("case39-open", "case39", dict(fault=16, open="16-17", end=2.0),
     "--fault 16 --open 16-17 --end 2"),
    ("case39-absolute-tolerance", "case39-typical",
     dict(fault=4, threshold=120.0, criterion="absolute", tolerance=0.01),
     "--fault 4 --threshold 120 --criterion absolute --tolerance 0.01"),
    ("case39-impedance-fault", "case39", dict(fault=21, fault_r=0.0, fault_x=0.01),
     "--fault 21 --fault-r 0 --fault-x 0.01"),
]


def command_cct(key, words, tmp_path):
    path, _, machine_words = NETWORKS[key]
    done = run_kirvo(["cct", str(path), *machine_words, *words.split(), "--json"], cwd=tmp_path)
    expected = without_units(json.loads(done.stdout))
    assert expected.pop("schema_version") == 1
    if expected["stable_intervals"] is None:
        expected["stable_intervals"] = []
    return expected


@pytest.mark.parametrize("key, kwargs, words", [s[1:] for s in SEARCHES],
                         ids=[s[0] for s in SEARCHES])
def test_search_is_the_commands_value_for_value(networks, key, kwargs, words, tmp_path):
    expected = command_cct(key, words, tmp_path)
    found = kirvo.critical_clearing_time(networks(key), **kwargs)
    assert as_cct_json(found) == expected
    assert found.engine == "sparse"
    assert found.criterion == kwargs.get("criterion", "relative")


def test_a_bracket_is_one_resolution_wide_around_the_critical_clearing(networks):
    found = kirvo.critical_clearing_time(networks("case9"), fault=7, open="7-8")
    assert found.verdict == "bracketed"
    assert found.opened == ["7-8"]
    assert found.critical_duration == found.stable_duration
    assert found.unstable_duration - found.stable_duration == pytest.approx(found.resolution)
    assert found.critical_clearing_time == pytest.approx(found.fault_time + found.critical_duration)
    # The trial just past the critical duration is the unstable one.
    by_duration = {t.duration: t.stable for t in found.trials}
    assert by_duration[found.stable_duration] is True
    assert by_duration[found.unstable_duration] is False


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(), kirvo.UsageError, "falta fault"),
    (dict(fault=7, tolerance=5.0), kirvo.UsageError, "tolerancia"),
    (dict(fault=7, criterion="sideways"), kirvo.UsageError, "criterion"),
    (dict(fault=7, fault_time=2.9995), kirvo.UsageError, "--fault-time"),
    (dict(fault=7, open="7-x"), kirvo.UsageError, "7-x"),
    (dict(fault=7, open="1-2"), kirvo.KirvoError, "1-2"),
    (dict(fault=77), kirvo.KirvoError, "77"),
    (dict(bus="7"), kirvo.UsageError, "fault="),
], ids=["no-fault", "wide-tolerance", "criterion", "no-step-left", "bad-branch",
        "missing-branch", "missing-bus", "bus-for-a-network"])
def test_bad_arguments_are_the_packages_exceptions(networks, kwargs, error, words):
    with pytest.raises(error, match=words):
        kirvo.critical_clearing_time(networks("case9"), **kwargs)


def test_network_arguments_are_refused_for_a_case():
    with pytest.raises(kirvo.UsageError, match="open"):
        kirvo.critical_clearing_time(ROOT / "examples" / "NUEVEBAR.EST", open="1-2")
