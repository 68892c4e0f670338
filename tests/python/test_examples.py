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
    assert lines[0].startswith("131 contingencies in ")
    table = kirvo.screen(ROOT / "examples" / "CASE39.EST", jobs=2)
    worst = table.iloc[0]
    assert lines[2].split()[:3] == ["1", worst.fault_bus, worst.opened]
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        assert "no figure" in done.stdout
        pytest.skip("matplotlib is not installed: the figure is left out")
    assert figure.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
