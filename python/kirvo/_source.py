"""What the compiled module takes for a case: a path's bytes, or a Case's
dictionary and its name."""

from __future__ import annotations

import os
from typing import Tuple, Union

from .errors import UsageError

CaseOrPath = Union["Case", str, "os.PathLike[str]"]


def case_argument(case_or_path) -> Tuple[object, object]:
    from .case import Case

    if isinstance(case_or_path, Case):
        return case_or_path._to_dict(), case_or_path.name
    if isinstance(case_or_path, (str, bytes, os.PathLike)):
        return os.fsencode(case_or_path), None
    raise UsageError("se espera un kirvo.Case o la ruta de un archivo de caso, no " +
                     type(case_or_path).__name__)


def positive(name: str, value, unit: str) -> float:
    """A positive finite number, as the command lines check their options."""
    try:
        number = float(value)
    except (TypeError, ValueError):
        number = float("nan")
    if not number > 0.0:
        raise UsageError(f"{name} necesita un numero positivo de {unit}, no '{value}'")
    if number == float("inf"):
        raise UsageError(f"{name} necesita un numero finito de {unit}, no '{value}'")
    return number
