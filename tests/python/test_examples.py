"""The example scripts of examples/python run as their docstrings say."""

import os
import pathlib
import subprocess
import sys

import pytest

import kirvo
from conftest import ROOT


def test_screen_case39_prints_the_table_and_draws_the_worst(tmp_path):
    package_dir = str(pathlib.Path(kirvo.__file__).resolve().parents[1])
    figure = tmp_path / "worst.png"
    done = subprocess.run(
        [sys.executable, str(ROOT / "examples" / "python" / "screen_case39.py"), "--jobs", "2",
         "--out", str(figure)],
        cwd=tmp_path, capture_output=True, text=True, timeout=300,
        env=dict(os.environ, PYTHONPATH=package_dir))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    table = kirvo.screen(ROOT / "examples" / "CASE39.EST", jobs=2)
    splitting = int(table.isolates.sum())
    assert lines[0].startswith("131 contingencies in ")
    assert lines[0].endswith(f", {splitting} of them splitting the network")
    # The first row is the most critical contingency that keeps the network whole.
    worst = table[table.isolates == 0].iloc[0]
    assert lines[2].split()[:3] == [str(worst["rank"]), worst.fault_bus, worst.opened]
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        assert "no figure" in done.stdout
        pytest.skip("matplotlib is not installed: the figure is left out")
    assert figure.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_network_2000_runs_the_2000_bus_study_and_prints_its_verdict(tmp_path):
    package_dir = str(pathlib.Path(kirvo.__file__).resolve().parents[1])
    figure = tmp_path / "network.png"
    done = subprocess.run(
        [sys.executable, str(ROOT / "examples" / "python" / "network_2000.py"),
         "--out", str(figure)],
        cwd=tmp_path, capture_output=True, text=True, timeout=300,
        env=dict(os.environ, PYTHONPATH=package_dir))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("<kirvo.Network ") and "2000 buses" in lines[0]
    # The verdict is the command's on the same study.
    import json
    from conftest import run_kirvo
    psse = ROOT / "examples" / "psse"
    expected = json.loads(run_kirvo(
        ["run", str(psse / "ACTIVSg2000.raw"), "--dyr", str(psse / "ACTIVSg2000.dyr"),
         "--fault", "7095", "--clear", "0.25", "--open", "7095-7058", "--end", "10", "--json"],
        cwd=tmp_path).stdout)
    assert f"{len(expected['machines'])} machines" in lines[0]
    verdict = next(line for line in lines if " steps in " in line)
    assert verdict.startswith(f"{expected['steps']} steps in ")
    assert ("stable;" if expected["stable"] else "loses synchronism;") in verdict
    ahead, behind = expected["largest_separation_between"]
    assert (f"{expected['largest_separation_deg']:.1f} degrees between {ahead} and {behind}"
            in verdict)
    swings = next(line for line in lines if line.startswith("largest swings"))
    assert len(swings.split(": ", 1)[1].split(", ")) == 10
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        assert "no figure" in done.stdout
        pytest.skip("matplotlib is not installed: the figure is left out")
    assert figure.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
