"""kirvo.simulate and its Result: one run of a case, its samples as NumPy arrays."""

from __future__ import annotations

from dataclasses import dataclass
from typing import List, Optional

import numpy as np

from . import _kirvo
from ._source import case_argument, positive

# The five quantities, in the order of the result files _d, _w, _a, _E, _P.
QUANTITIES = ("angle", "speed", "acceleration", "electrical_power", "accelerating_power")


@dataclass(frozen=True)
class Period:
    """An event record the run took: its code (CN, F3, EF, AE, RE; FS closes
    the run), its buses, and where it took effect on the simulation clock."""
    event: str
    start: float
    bus1: str
    bus2: str


@dataclass(frozen=True)
class Verdict:
    """The largest rotor-angle separation max DELTA - min DELTA over the
    machines, judged at every integration step against the threshold.

    stable: below the threshold throughout and every state finite.
    largest_separation (degrees), time_of_largest (s), leading and lagging
    (the machines ahead and behind there); reached, time_reached,
    reached_leading, reached_lagging: the first step at the threshold;
    non_finite, non_finite_machine, non_finite_time: the first state that
    stopped being finite.
    """
    threshold: float
    judged: bool
    stable: bool
    largest_separation: float
    time_of_largest: float
    leading: Optional[str]
    lagging: Optional[str]
    reached: bool
    time_reached: Optional[float]
    reached_leading: Optional[str]
    reached_lagging: Optional[str]
    non_finite: bool
    non_finite_machine: Optional[str]
    non_finite_time: Optional[float]


class Result:
    """The samples of one run: the rows of its five result files, at full
    precision (the files print them with three decimals).

    Attributes:
        time: ndarray (samples,), the simulation clock of each sample, s.
        angle: ndarray (samples, machines), rotor angle DELTA, degrees.
        speed: speed deviation OMEGA, electrical rad/s.
        acceleration: ALFA, rad/s^2.
        electrical_power: PELEC, pu.
        accelerating_power: PACEL, pu.
        machines: the machine names, in the order of the case file.
        events: the Periods of the run, FS last.
        verdict: the Verdict of the run.
        largest_separation: verdict.largest_separation, degrees.
        case_file: the case file the run read.
    """

    def __init__(self, raw: dict) -> None:
        self.time: np.ndarray = raw["time"]
        values = raw["values"]
        self.angle: np.ndarray = values[0]
        self.speed: np.ndarray = values[1]
        self.acceleration: np.ndarray = values[2]
        self.electrical_power: np.ndarray = values[3]
        self.accelerating_power: np.ndarray = values[4]
        self.machines: List[str] = list(raw["machines"])
        self.events: List[Period] = [Period(**p) for p in raw["periods"]]
        self.verdict = Verdict(**raw["verdict"])
        self.case_file: str = raw["case_file"]

    @property
    def largest_separation(self) -> float:
        return self.verdict.largest_separation

    @property
    def stable(self) -> bool:
        return self.verdict.stable

    def to_frame(self):
        """The samples as a pandas DataFrame: index "time" (s), columns a
        MultiIndex (quantity, machine) with the quantities named as this
        Result's arrays: frame["angle"]["GEN"] is one machine's angle."""
        import pandas as pd

        columns = pd.MultiIndex.from_product([QUANTITIES, self.machines],
                                             names=["quantity", "machine"])
        data = np.hstack([getattr(self, q) for q in QUANTITIES])
        return pd.DataFrame(data, index=pd.Index(self.time, name="time"), columns=columns)

    def __repr__(self) -> str:
        state = "stable" if self.verdict.stable else "unstable"
        return (f"<kirvo.Result {self.case_file}: {len(self.time)} samples of "
                f"{len(self.machines)} machines, {state}, largest separation "
                f"{self.largest_separation:.3f} degrees>")


def simulate(case_or_path, threshold: float = 180.0, write_files: bool = False) -> Result:
    """Runs the study of a case.

    Args:
        case_or_path: a Case, or the path of a case file ("CASO1.EST").
        threshold: the separation, in degrees, at which the verdict says the
            run loses synchronism (the batch run's --threshold).
        write_files: also write the program's files beside the case file,
            the same bytes as `kirvo CASO1` writes: NAME.SAL, the five
            NAME_*.ADF and the trace KIRVOPAX.DBG (a path only).

    The study runs with the GIL released; Ctrl-C stops it after the step
    being integrated (with write_files, every file keeps what was written).

    Raises:
        CaseError: the case cannot be read, is refused or the run aborts.
        UsageError: a bad argument.
    """
    threshold = positive("threshold", threshold, "grados")
    data, name = case_argument(case_or_path)
    return Result(_kirvo.simulate(data, name, threshold, bool(write_files)))
