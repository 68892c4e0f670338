"""Shared fixtures of the Python package's tests: the built program (for the
files and tables the package must reproduce) and the example cases.

Run by ctest (test python.package, tools/with_pytest.sh), which puts the
built package first on the path and names the program in KIRVO_BINARY.
"""

import os
import pathlib
import shutil
import subprocess

import pytest

import kirvo

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
MATPOWER = EXAMPLES / "matpower"
PSSE = EXAMPLES / "psse"
KUNDUR_RAW = PSSE / "kundur-twoarea.raw"
KUNDUR_DYR = PSSE / "kundur-twoarea.dyr"

# The networks of the network tests: (path, read_network's arguments, the
# command's words for the same machines).
NETWORKS = {
    "case9": (MATPOWER / "case9.m", {"machines": MATPOWER / "case9_machines.csv"},
              ["--machines", str(MATPOWER / "case9_machines.csv")]),
    "case9-typical": (MATPOWER / "case9.m", {"machines": "typical"}, ["--machines", "typical"]),
    "case39": (MATPOWER / "case39.m", {"machines": MATPOWER / "case39_machines.csv"},
               ["--machines", str(MATPOWER / "case39_machines.csv")]),
    "case39-typical": (MATPOWER / "case39.m", {"machines": "typical"},
                       ["--machines", "typical"]),
    "kundur": (KUNDUR_RAW, {"dyr": KUNDUR_DYR}, ["--dyr", str(KUNDUR_DYR)]),
    "case9-50hz": (MATPOWER / "case9.m",
                   {"machines": MATPOWER / "case9_machines.csv", "frequency": 50.0},
                   ["--machines", str(MATPOWER / "case9_machines.csv"), "--frequency", "50"]),
}

# Every bundled case but the two long benchmarks.
EXAMPLE_CASES = sorted(p.stem for p in EXAMPLES.glob("*.EST")
                       if p.stem not in ("MAXIMO", "MAXIMO9"))


def kirvo_binary() -> pathlib.Path:
    path = os.environ.get("KIRVO_BINARY")
    if not path:
        pytest.skip("KIRVO_BINARY does not name the built program")
    return pathlib.Path(path)


def run_kirvo(args, cwd, check=True):
    """Runs the program in cwd; returns the CompletedProcess (text)."""
    done = subprocess.run([str(kirvo_binary()), *args], cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=600)
    if check and done.returncode != 0:
        raise AssertionError(f"kirvo {' '.join(args)} ended with {done.returncode}: {done.stderr}")
    return done


def copy_case(name, folder) -> pathlib.Path:
    """A copy of examples/NAME.EST in folder."""
    target = pathlib.Path(folder) / f"{name}.EST"
    shutil.copyfile(EXAMPLES / f"{name}.EST", target)
    return target


@pytest.fixture
def case_copy(tmp_path):
    """copy(name) -> path of a fresh copy of an example case in a folder of its own."""
    def copy(name):
        folder = tmp_path / name
        folder.mkdir(exist_ok=True)
        return copy_case(name, folder)
    return copy


@pytest.fixture(scope="module")
def networks():
    read = {}

    def network(key):
        if key not in read:
            path, kwargs, _ = NETWORKS[key]
            read[key] = kirvo.read_network(path, **kwargs)
        return read[key]
    return network
