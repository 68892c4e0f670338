"""kirvo.screen: the critical fault duration of every contingency of a case,
as `kirvo screen` finds and ranks them, as a DataFrame.

Each contingency's search is one task, and the tasks are independent: they
run on threads of the compiled module (jobs), or on the workers of any
executor with a submit method that returns futures (a
concurrent.futures.ProcessPoolExecutor or ThreadPoolExecutor, a
dask.distributed.Client).  The outcomes are put back in list order before
they are ranked, so the table is the same value for value whichever runs
them.
"""

from __future__ import annotations

import io
import os
from typing import Iterable, Optional

from . import _kirvo
from ._source import case_argument, positive
from .errors import UsageError

# NAME_screen.csv's columns, in order.
SCREEN_COLUMNS = (
    "rank", "fault_bus", "opened", "verdict", "critical_duration_s", "stable_duration_s",
    "unstable_duration_s", "resolution_s", "range_low_s", "range_high_s",
    "unstable_separation_deg", "unstable_leading", "unstable_lagging", "isolates", "narrowed",
    "monotone", "trials", "energy_estimate_s", "energy_duration_s", "note",
)


def _search_task(index: int, task: tuple):
    """One contingency's search, on a worker: (index, outcome)."""
    return index, _kirvo.search_contingency(*task)


def read_screen_csv(source) -> "pandas.DataFrame":
    """A screening table as pandas reads NAME_screen.csv: every number exact
    (round-trip parsing), an empty field a missing value, text columns as
    written (a bus named NA stays "NA")."""
    import pandas as pd

    text_columns = ("fault_bus", "opened", "verdict", "unstable_leading", "unstable_lagging",
                    "note")
    frame = pd.read_csv(source, float_precision="round_trip", keep_default_na=False,
                        na_values={c: [""] for c in SCREEN_COLUMNS if c not in text_columns},
                        dtype={c: str for c in text_columns})
    return frame


def screen(case_or_path, jobs: int = 1, executor=None, buses: Optional[Iterable[str]] = None,
           no_open: bool = False, contingencies: "Optional[str | os.PathLike[str]]" = None,
           fault_time: Optional[float] = None, end: Optional[float] = None,
           step: Optional[float] = None, tolerance: Optional[float] = None,
           threshold: float = 180.0, scan: bool = False, *,
           contab: "Optional[str | os.PathLike[str]]" = None,
           criterion: Optional[str] = None) -> "pandas.DataFrame":
    """Screens every contingency of a case or network, as `kirvo screen` does.

    For each bus (or those of buses), a solid three-phase fault at the case's
    fault time cleared by the opening of each link at the bus, and once
    without opening (unless no_open); or the contingencies of a list file
    (contingencies: one per line, the fault bus then the links FROM-TO).
    Each gets the clearing-time search of critical_clearing_time and the
    energy estimate.

    Args:
        jobs: searches at once on threads of this process.
        executor: an Executor-like object (submit(fn, *args) -> future with
            result()): the searches go to its workers instead of jobs.
        fault_time, end, step: the contingencies' times (s, at most four
            decimals), the case's own when None.
        tolerance, threshold, scan: as critical_clearing_time's.

    For a Network (kirvo.read_network), as `kirvo screen NETWORK`: a solid
    fault at each energized bus (or at those of buses: numbers, or names
    "B16") cleared by opening each in-service branch at the bus, or without
    opening (no_open); or the contingencies of a list file (contingencies:
    the fault bus then the branches F-T or F-T:ID per line) or of a MATPOWER
    contingency table (contab, a chgtab .m file).  The times are 0.1 s,
    0.001 s and 3.0 s when None; criterion "relative" (the default) or
    "absolute".  The searches run on jobs threads (an executor is for case
    files only); the table is the same for any count.

    Returns:
        A DataFrame with NAME_screen.csv's columns and rows, in rank order.

    Raises:
        CaseError: the case cannot be read or is refused.
        UsageError: a bad argument, a bus or link the case does not have.
    """
    import pandas as pd  # noqa: F401  (the result is a DataFrame)
    from .network import Network

    try:
        jobs = int(jobs)
    except (TypeError, ValueError):
        jobs = 0
    if jobs < 1:
        raise UsageError("jobs necesita un entero de al menos 1")
    given = tolerance is not None
    tolerance = positive("tolerance", tolerance, "segundos") if given else 0.001
    threshold = positive("threshold", threshold, "grados")
    if isinstance(case_or_path, Network):
        return read_screen_csv(io.StringIO(_screen_network(
            case_or_path, jobs, executor, buses, no_open, contingencies, contab, fault_time, end,
            step, tolerance, given, threshold, scan, criterion)))
    for key, value in (("contab", contab), ("criterion", criterion)):
        if value is not None:
            raise UsageError(f"{key} es para una red (kirvo.read_network)")
    data, name = case_argument(case_or_path)
    if isinstance(buses, str):
        buses = buses.split(",")
    plan = _kirvo.plan_screen(
        data, name, None if buses is None else list(buses), bool(no_open),
        None if contingencies is None else os.fsencode(contingencies),
        fault_time, end, step, tolerance, given, threshold, bool(scan))
    if executor is None:
        outcomes = plan.run(jobs)
    else:
        futures = [executor.submit(_search_task, i, plan.task(i)) for i in range(len(plan))]
        done = sorted((f.result() for f in futures), key=lambda pair: pair[0])
        outcomes = [outcome for _, outcome in done]
    return read_screen_csv(io.StringIO(plan.csv(outcomes)))


def _screen_network(network, jobs, executor, buses, no_open, contingencies, contab, fault_time,
                    end, step, tolerance, given, threshold, scan, criterion) -> str:
    """NAME_screen.csv's text of `kirvo screen NETWORK` for these arguments."""
    from .network import _time

    if executor is not None:
        raise UsageError("una red se criba con jobs hilos de este proceso, no en un executor")
    if criterion is None:
        criterion = "relative"
    if criterion not in ("relative", "absolute"):
        raise UsageError(f"criterion es relative o absolute, no '{criterion}'")
    given_lists = [n for n, v in (("contingencies", contingencies), ("contab", contab))
                   if v is not None]
    if len(given_lists) > 1 or (given_lists and (buses is not None or no_open)):
        raise UsageError(f"{given_lists[0]} da las contingencias: no se combina con buses, "
                         "no_open ni " + ("contab" if given_lists[0] == "contingencies"
                                          else "contingencies"))
    if buses is not None:
        items = buses.split(",") if isinstance(buses, str) else [str(b) for b in buses]
        buses = ",".join(items)
    return _kirvo.screen_network(
        network._study, buses, bool(no_open),
        None if contingencies is None else os.fsencode(contingencies),
        None if contab is None else os.fsencode(contab),
        0.1 if fault_time is None else _time("fault_time", fault_time),
        0.001 if step is None else positive("step", step, "segundos"),
        3.0 if end is None else _time("end", end),
        threshold, criterion == "absolute", tolerance, given, bool(scan), jobs)
