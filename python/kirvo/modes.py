"""kirvo.modes: the electromechanical modes of `kirvo modes`, as a DataFrame."""

from __future__ import annotations

from typing import Optional

from . import _kirvo
from ._source import case_argument
from .errors import UsageError


def _unique(names):
    """Machine names as column keys: a name two machines share gets its number."""
    return [f"{n} ({i + 1})" if names.count(n) > 1 else n for i, n in enumerate(names)]


def modes(case_or_path, state: Optional[int] = None) -> "pandas.DataFrame":
    """The modes of the linearised classical model about the prefault
    equilibrium, or about the state at the start of period `state` (1, 2,
    ...) in that period's network.  For a Network (kirvo.read_network),
    the modes of `kirvo modes NETWORK`: its machines at the prefault
    equilibrium, the network reduced to them by the sparse engine (a
    network has no periods: state stays None).

    Returns:
        One row per mode, in the order of `kirvo modes` (oscillatory ones by
        decreasing frequency, then real ones, the zero modes last), with the
        columns real and imag (the eigenvalue, 1/s; imag >= 0), frequency_hz,
        damping_ratio (NaN at 0), zero_mode, and one column
        "participation NAME" per machine (its factor, the largest of the
        mode 1).

    Raises:
        CaseError: the case cannot be read, is refused, or has no such
            integrated period; the network is refused (kind "refused").
    """
    import pandas as pd
    from .network import Network

    if isinstance(case_or_path, Network):
        if state is not None:
            raise UsageError("una red no tiene periodos: state es para un caso")
        return _frame(_kirvo.modes_network(case_or_path._study))

    if state is None:
        period = 0
    else:
        if isinstance(state, bool) or not isinstance(state, int) or state < 1:
            raise UsageError(f"state necesita un numero de periodo (1, 2, ...), no '{state}'")
        period = state
    data, name = case_argument(case_or_path)
    return _frame(_kirvo.modes(data, name, period))


def _frame(raw) -> "pandas.DataFrame":
    """The modes' DataFrame of the compiled module's dictionary."""
    import pandas as pd

    keys = _unique(list(raw["machines"]))
    rows = []
    for mode in raw["modes"]:
        row = {"real": mode["real"], "imag": mode["imag"], "frequency_hz": mode["frequency_hz"],
               "damping_ratio": (float("nan") if mode["damping_ratio"] is None
                                 else mode["damping_ratio"]),
               "zero_mode": mode["zero_mode"]}
        factors = dict(mode["participation"])
        for i, key in enumerate(keys):
            row["participation " + key] = factors.get(i, 0.0)
        rows.append(row)
    columns = (["real", "imag", "frequency_hz", "damping_ratio", "zero_mode"] +
               ["participation " + k for k in keys])
    frame = pd.DataFrame(rows, columns=columns)
    frame.index = pd.RangeIndex(1, len(rows) + 1, name="mode")
    return frame
