"""kirvo.critical_clearing_time: the search of `kirvo cct`."""

from __future__ import annotations

import json
from dataclasses import dataclass
from typing import List, Optional, Tuple

from . import _kirvo
from ._source import case_argument, positive
from .errors import UsageError


@dataclass(frozen=True)
class Trial:
    """One study run of the search: the simulated fault duration (s) and its
    whole steps, the clearing time written into the case, and its verdict:
    the largest separation (degrees; None when not a number) and when, the
    machines ahead and behind, and whether a state stopped being finite."""
    duration: float
    steps: int
    clearing_time: float
    stable: bool
    largest_separation: Optional[float]
    time_of_largest: float
    leading: str
    lagging: str
    non_finite: bool


@dataclass(frozen=True)
class ClearingTime:
    """The critical clearing time of a fault, as `kirvo cct --json` gives it.

    verdict: "bracketed", "unstable_at_once" or "stable_throughout".
    critical_duration: the last stable simulated fault duration (s), None
    when unstable at once; critical_clearing_time = fault_time + that.
    stable_duration, unstable_duration: the bracket.  monotone: True/False
    after scan, None when not checked.  energy_estimate: the transient
    energy function's estimate of the critical clearing time (None, with
    energy_note saying why, when there is none).
    """
    fault_bus: str
    fault_time: float
    critical_duration: Optional[float]
    critical_clearing_time: Optional[float]
    stable_duration: Optional[float]
    unstable_duration: Optional[float]
    step: float
    tolerance: float
    resolution: float
    threshold: float
    verdict: str
    monotone: Optional[bool]
    scanned: bool
    range: Tuple[float, float]
    narrowed: bool
    narrowing: Optional[str]
    stable_intervals: List[Tuple[float, float]]
    trials: List[Trial]
    energy_estimate: Optional[float]
    energy_duration: Optional[float]
    energy_note: Optional[str]
    # A network's search only: the branches opened at the clearing (F-T,
    # F-T:ID), the criterion ("relative", "absolute") and the engine.
    opened: Optional[List[str]] = None
    criterion: Optional[str] = None
    engine: Optional[str] = None

    @classmethod
    def _from_json(cls, text: str) -> "ClearingTime":
        # The command's JSON names carry their units (fault_time_s); the
        # attributes are the names without them.
        d = json.loads(text)
        trial_keys = Trial.__dataclass_fields__
        trials = []
        for t in d["trials"]:
            t = _without_units(t)
            t["stable"] = t.pop("verdict") == "stable"
            trials.append(Trial(**{k: t[k] for k in trial_keys}))
        d = _without_units(d)
        return cls(fault_bus=d["fault_bus"], fault_time=d["fault_time"],
                   critical_duration=d["critical_duration"],
                   critical_clearing_time=d["critical_clearing_time"],
                   stable_duration=d["stable_duration"], unstable_duration=d["unstable_duration"],
                   step=d["step"], tolerance=d["tolerance"], resolution=d["resolution"],
                   threshold=d["threshold"], verdict=d["verdict"], monotone=d["monotone"],
                   scanned=d["scanned"], range=(d["range"]["low"], d["range"]["high"]),
                   narrowed=d["narrowed"], narrowing=d["narrowing"],
                   stable_intervals=[tuple(i) for i in d.get("stable_intervals") or []],
                   trials=trials, energy_estimate=d["energy_estimate"],
                   energy_duration=d["energy_duration"], energy_note=d["energy_note"],
                   opened=d.get("opened"), criterion=d.get("criterion"),
                   engine=d.get("engine"))


def _without_units(d: dict) -> dict:
    plain = {}
    for key, value in d.items():
        for suffix in ("_s", "_deg"):
            if key.endswith(suffix):
                key = key[: -len(suffix)]
                break
        plain[key] = value
    return plain


def critical_clearing_time(case_or_path, bus: Optional[str] = None, tolerance: Optional[float] = None,
                           threshold: float = 180.0, scan: bool = False, *, fault=None,
                           open=None, fault_time: Optional[float] = None,
                           step: Optional[float] = None, end: Optional[float] = None,
                           criterion: Optional[str] = None, fault_r: Optional[float] = None,
                           fault_x: Optional[float] = None) -> ClearingTime:
    """The critical clearing time of the case's first three-phase fault (or
    of its fault at bus), as `kirvo cct` finds it: the clearing event and
    every later one moved together, whole steps of the fault period,
    bisection (or every duration with scan), and the energy estimate.

    For a Network (kirvo.read_network), as `kirvo cct NETWORK --fault BUS`
    finds it on the sparse engine: a fault at bus fault (its number) at
    fault_time (0.1 s), through fault_r + j fault_x (pu, solid when None),
    cleared after whole steps of step (0.001 s) up to the last one before
    end (3.0 s), the branches of open ("F-T", "F-T:ID", (F, T) or
    (F, T, ID), one or a list, as kirvo.simulate takes them) opening at the clearing; the verdict by
    criterion ("relative", the default, or "absolute") and threshold.

    Args:
        tolerance: seconds (0.001 when None); finer than the step is the step.
        threshold: the largest separation allowed, degrees.

    The search runs with the GIL released; Ctrl-C stops it within the trial
    it is running (before the next trial, for a network).

    Raises:
        CaseError: the case or network cannot be read or is refused, it has
            no such fault, or a trial does not run as planned.
        UsageError: a bad argument, or a tolerance wider than the range.
    """
    from .network import Network

    given = tolerance is not None
    tolerance = positive("tolerance", tolerance, "segundos") if given else 0.001
    threshold = positive("threshold", threshold, "grados")
    if isinstance(case_or_path, Network):
        if bus is not None:
            raise UsageError("una red toma la barra en falla como fault=, no bus=")
        return ClearingTime._from_json(_network_search(
            case_or_path, fault, open, fault_time, step, end, criterion, fault_r, fault_x,
            threshold, tolerance, given, bool(scan)))
    network_only = {"fault": fault, "open": open, "fault_time": fault_time, "step": step,
                    "end": end, "criterion": criterion, "fault_r": fault_r, "fault_x": fault_x}
    for name, value in network_only.items():
        if value is not None:
            raise UsageError(f"{name} es para una red (kirvo.read_network); un caso fija su falla "
                             "y sus tiempos")
    data, name = case_argument(case_or_path)
    return ClearingTime._from_json(
        _kirvo.clearing_time(data, name, bus, tolerance, given, threshold, bool(scan)))


def _network_search(network, fault, open, fault_time, step, end, criterion, fault_r, fault_x,
                    threshold, tolerance, given, scan) -> str:
    """The JSON of `kirvo cct NETWORK --json` for these arguments."""
    from .network import _branch, _bus, _items, _not_negative, _time

    if fault is None:
        raise UsageError("falta fault, la barra en falla")
    if criterion is None:
        criterion = "relative"
    if criterion not in ("relative", "absolute"):
        raise UsageError(f"criterion es relative o absolute, no '{criterion}'")
    return _kirvo.clearing_time_network(
        network._study, _bus("fault", fault),
        0.1 if fault_time is None else _time("fault_time", fault_time),
        0.0 if fault_r is None else _not_negative("fault_r", fault_r, "una resistencia en pu"),
        0.0 if fault_x is None else _not_negative("fault_x", fault_x, "una reactancia en pu"),
        [_branch("open", b) for b in _items(open)],
        0.001 if step is None else positive("step", step, "segundos"),
        3.0 if end is None else _time("end", end),
        threshold, criterion == "absolute", tolerance, given, scan)
