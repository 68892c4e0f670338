"""kirvo.read_network and kirvo.simulate of a network against `kirvo run`:
the same machines, events and verdict, value for value, its arrays
consistent with that verdict, and its refusals as the package's exceptions."""

import json

import numpy as np
import pytest

import kirvo
from conftest import MATPOWER, NETWORKS, ROOT, run_kirvo


# (id, network, simulate's keywords, kirvo run's words for the same events)
RUNS = [
    ("case9-cleared", "case9",
     dict(fault=8, fault_time=0.1, clear=0.183, open="8-9", end=2.0),
     "--fault 8 --fault-time 0.1 --clear 0.183 --open 8-9 --end 2"),
    ("case9-too-late", "case9",
     dict(fault=8, clear=0.5, open=[(8, 9)], criterion="absolute", threshold=120.0),
     "--fault 8 --clear 0.5 --open 8-9 --criterion absolute --threshold 120"),
    ("case39-cleared", "case39",
     dict(fault=16, clear=0.2, open="16-17"),
     "--fault 16 --clear 0.2 --open 16-17"),
    ("case39-reclose-trip", "case39",
     dict(fault=16, fault_r=0.001, fault_x=0.01, clear=0.15, open=["16-17", "16-19"],
          reclose="16-17@0.6", trip_generator=[(32, 1.2)], step=0.0005, end=2.5),
     "--fault 16 --fault-r 0.001 --fault-x 0.01 --clear 0.15 --open 16-17,16-19 "
     "--reclose 16-17@0.6 --trip-generator 32@1.2 --step 0.0005 --end 2.5"),
    ("case39-typical", "case39-typical",
     dict(fault=4, clear=0.25, open=("4-14",), criterion="absolute"),
     "--fault 4 --clear 0.25 --open 4-14 --criterion absolute"),
    ("kundur", "kundur",
     dict(fault=8, clear=0.15, open="7-8:1", trip_generator="4:1@1.5"),
     "--fault 8 --clear 0.15 --open 7-8:1 --trip-generator 4:1@1.5"),
    ("kundur-no-event", "kundur", dict(end=1.0), "--end 1"),
    # A PSS/E circuit by its CKT: 9-10's only circuit is '2'.
    ("kundur-circuit-id", "kundur",
     dict(fault=9, clear=0.2, open=[(9, 10, "2")], reclose=("9-10:'2'", 0.5), end=1.0),
     "--fault 9 --clear 0.2 --open 9-10:2 --reclose 9-10:2@0.5 --end 1"),
    ("case9-50hz", "case9-50hz", dict(fault=8, clear=0.183, open="8-9", end=2.0),
     "--fault 8 --clear 0.183 --open 8-9 --end 2"),
]


def command_json(key, words, tmp_path):
    path, _, machine_words = NETWORKS[key]
    done = run_kirvo(["run", str(path), *machine_words, *words.split(), "--json"], cwd=tmp_path)
    return json.loads(done.stdout)


@pytest.mark.parametrize("key, kwargs, words", [r[1:] for r in RUNS], ids=[r[0] for r in RUNS])
def test_a_run_is_the_commands_value_for_value(networks, key, kwargs, words, tmp_path):
    network = networks(key)
    expected = command_json(key, words, tmp_path)
    result = kirvo.simulate(network, **kwargs)
    # The whole summary, and each of its values where the result holds it.
    assert result.summary == expected
    assert result.machines == expected["machines"]
    assert len(result.time) == expected["steps"] + 1
    assert [(e.time, e.kind) for e in result.events] == [
        (e["time_s"], e["kind"]) for e in expected["events"]]
    for event, e in zip(result.events, expected["events"]):
        if "bus" in e:
            assert event.bus == e["bus"]
        if "from" in e:
            assert (event.from_bus, event.to_bus, event.circuit) == (e["from"], e["to"],
                                                                     e["circuit"])
            assert event.circuit_id == e["circuit_id"]
        if "machine" in e:
            assert event.machine == e["machine"]
    v = result.verdict
    assert v.stable == expected["stable"]
    assert v.criterion == expected["criterion"]
    assert v.threshold == expected["threshold_deg"]
    assert result.largest_separation == expected["largest_separation_deg"]
    between = expected["largest_separation_between"]
    assert [v.leading, v.lagging] == (between or [None, None])
    assert v.time_of_largest == expected["largest_separation_time_s"]
    reached = expected["threshold_reached"]
    assert v.reached == (reached is not None)
    if reached:
        assert v.time_reached == reached["time_s"]
        assert [v.reached_leading, v.reached_lagging] == reached["between"]
    assert v.non_finite == (expected["non_finite_state"] is not None)


@pytest.mark.parametrize("key, kwargs", [r[1:3] for r in RUNS], ids=[r[0] for r in RUNS])
def test_the_arrays_are_the_samples_the_verdict_judged(networks, key, kwargs):
    result = kirvo.simulate(networks(key), **kwargs)
    samples, machines = len(result.time), len(result.machines)
    for q in kirvo.NETWORK_QUANTITIES:
        a = getattr(result, q)
        assert a.shape == (samples, machines) and a.dtype == np.float64, q
        # A buffer of its own, not a view into another array.
        assert a.flags.c_contiguous and not isinstance(a.base, np.ndarray), q
    assert result.acceleration is None
    np.testing.assert_array_equal(result.accelerating_power,
                                  result.mechanical_power - result.electrical_power)
    # Every machine starts at rest: Pm is its prefault Pe and no speed
    # builds up before the first event.
    np.testing.assert_array_equal(result.mechanical_power[0], result.electrical_power[0])
    first_event = result.events[0].time if result.events else result.time[-1] + 1
    assert np.all(np.abs(result.speed[result.time < first_event]) < 1e-12)
    # The largest separation is the spread of the angles at its sample.
    v = result.verdict
    i = int(np.flatnonzero(result.time == v.time_of_largest)[0])
    # A tripped machine leaves the judgement at its trip.
    tripped = {e.machine: e.time for e in result.events if e.kind == "trip_generator"}
    counted = [m for m, name in enumerate(result.machines)
               if tripped.get(name, np.inf) > result.time[i]]
    x = result.angle[i, counted]
    if v.criterion == "relative":
        x = x - result.angle[0, counted]
    assert x.max() - x.min() == v.largest_separation
    assert result.machines[counted[int(np.argmax(x))]] == v.leading
    if x.max() > x.min():
        assert result.machines[counted[int(np.argmin(x))]] == v.lagging
    else:  # nothing moved: still two machines
        assert v.lagging != v.leading and v.lagging in [result.machines[m] for m in counted]
    # A tripped machine's turbine leaves with it.
    for name, t in tripped.items():
        m = result.machines.index(name)
        assert np.all(result.mechanical_power[result.time >= t, m] == 0.0)
        assert np.all(result.mechanical_power[result.time < t, m] ==
                      result.mechanical_power[0, m])
    frame = result.to_frame()
    assert frame.shape == (samples, machines * len(kirvo.NETWORK_QUANTITIES))
    np.testing.assert_array_equal(frame["angle"][result.machines[-1]].to_numpy(),
                                  result.angle[:, -1])


def test_one_network_read_once_runs_any_events_as_a_fresh_read(networks):
    network = networks("case39")
    first = kirvo.simulate(network, fault=16, clear=0.2, open="16-17", trip_generator="30@1")
    kirvo.simulate(network, fault=4, clear=0.3)
    again = kirvo.simulate(network, fault=16, clear=0.2, open="16-17", trip_generator="30@1")
    fresh = kirvo.simulate(kirvo.read_network(MATPOWER / "case39.m",
                                              machines=MATPOWER / "case39_machines.csv"),
                           fault=16, clear=0.2, open="16-17", trip_generator="30@1")
    for q in kirvo.NETWORK_QUANTITIES:
        np.testing.assert_array_equal(getattr(first, q), getattr(again, q))
        np.testing.assert_array_equal(getattr(first, q), getattr(fresh, q))
    assert first.summary == fresh.summary


def test_the_network_describes_what_the_command_summarises(networks, tmp_path):
    network = networks("kundur")
    expected = command_json("kundur", "--end 0.01", tmp_path)
    assert network.format == "psse" == expected["format"]
    assert (network.buses, network.branches, network.case_buses) == (
        expected["buses"], expected["branches"], expected["case_buses"])
    assert network.machines == expected["machines"] == ["G1:1", "G2:1", "G3:1", "G4:1"]
    assert network.machine_data == "dyr" and network.frequency == expected["frequency_hz"]
    assert network.notes == expected["notes"]
    assert "4 machines" in repr(network)


def test_a_case_path_and_a_network_keep_to_their_own_options(networks):
    with pytest.raises(kirvo.UsageError, match="read_network"):
        kirvo.simulate(MATPOWER / "case9.m")
    with pytest.raises(kirvo.UsageError, match="clear, fault: son opciones de una red"):
        kirvo.simulate(ROOT / "examples" / "CASE9.EST", fault=8, clear=0.2)


def test_the_network_holds_the_constants_its_machines_take(networks):
    table = networks("case39")
    assert table.base_mva == 100.0
    assert table.constants[:2] == [(42.0, 0.0310, 0.0, 100.0), (30.3, 0.0697, 0.0, 100.0)]
    typical = networks("case39-typical")
    assert len(typical.constants) == len(typical.machines) == typical.typical_machines
    assert all((c.h, c.xd, c.d) == (5.0, 0.25, 0.0) and c.rating_mva >= 1.0
               for c in typical.constants)


def _run_of(network, kwargs):
    return kirvo.simulate(network, **kwargs)


def test_a_network_and_its_runs_travel_to_worker_processes():
    from concurrent.futures import ProcessPoolExecutor
    network = kirvo.read_network(MATPOWER / "case39.m", machines="typical")
    runs = [dict(fault=16, clear=0.2, open="16-17"), dict(fault=4, clear=0.3, end=2.0)]
    with ProcessPoolExecutor(max_workers=2) as pool:
        remote = list(pool.map(_run_of, [network] * len(runs), runs))
    for kwargs, result in zip(runs, remote):
        local = kirvo.simulate(network, **kwargs)
        assert result.summary == local.summary
        assert result.network.machines == network.machines
        for q in kirvo.NETWORK_QUANTITIES:
            np.testing.assert_array_equal(getattr(result, q), getattr(local, q))


@pytest.mark.parametrize("key, kwargs, words, every", [
    ("case39", dict(fault=16, clear=0.2, open="16-17", end=1.0),
     "--fault 16 --clear 0.2 --open 16-17 --end 1", 7),
    ("kundur", dict(fault=8, clear=0.15, open="7-8:1", trip_generator="4:1@0.55", end=1.003),
     "--fault 8 --clear 0.15 --open 7-8:1 --trip-generator 4:1@0.55 --end 1.003", 10),
])
def test_save_every_keeps_the_samples_of_the_commands_results_file(networks, tmp_path, key,
                                                                   kwargs, words, every):
    h5py = pytest.importorskip("h5py")
    path, _, machine_words = NETWORKS[key]
    run_kirvo(["run", str(path), *machine_words, *words.split(), "--save-every", str(every),
               "--output", "saved"], cwd=tmp_path)
    kept = kirvo.simulate(networks(key), save_every=every, **kwargs)
    whole = kirvo.simulate(networks(key), **kwargs)
    with h5py.File(tmp_path / "saved.h5", "r") as f:
        np.testing.assert_array_equal(kept.time, f["time_s"][:])
        for quantity, dataset in [("angle", "angle_deg"), ("speed", "speed_rad_s"),
                                  ("electrical_power", "pe_pu"), ("mechanical_power", "pm_pu")]:
            np.testing.assert_array_equal(getattr(kept, quantity), f["machines"][dataset][:])
    # The samples kept are rows of the whole run, and the verdict is the whole run's.
    rows = np.searchsorted(whole.time, kept.time)
    np.testing.assert_array_equal(whole.angle[rows], kept.angle)
    assert kept.verdict == whole.verdict and kept.summary == whole.summary
    assert kept.time[-1] == whole.time[-1] and len(kept.time) < len(whole.time) // every + 8


@pytest.mark.parametrize("every", [None, 4])
def test_write_files_writes_the_commands_results_file_byte_for_byte(networks, tmp_path,
                                                                    monkeypatch, every):
    path, _, machine_words = NETWORKS["kundur"]
    words = "--fault 8 --clear 0.15 --open 7-8:1 --trip-generator 4:1@0.55 --end 1".split()
    if every:
        words += ["--save-every", str(every)]
    (tmp_path / "command").mkdir()
    run_kirvo(["run", str(path), *machine_words, *words], cwd=tmp_path / "command")
    monkeypatch.chdir(tmp_path)
    result = kirvo.simulate(networks("kundur"), write_files=True, save_every=every, fault=8,
                            clear=0.15, open="7-8:1", trip_generator="4:1@0.55", end=1.0)
    written = tmp_path / "kundur-twoarea.h5"
    assert written.read_bytes() == (tmp_path / "command" / "kundur-twoarea.h5").read_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["command", "kundur-twoarea.h5"]
    if every:
        h5py = pytest.importorskip("h5py")
        with h5py.File(written, "r") as f:
            np.testing.assert_array_equal(result.time, f["time_s"][:])
