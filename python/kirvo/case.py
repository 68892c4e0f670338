"""A case file as Python data: kirvo.read_case and the Case it returns."""

from __future__ import annotations

import os
from dataclasses import asdict, dataclass, field
from typing import List, Optional, Tuple

from . import _kirvo


@dataclass
class Bus:
    """A bus record: prefault voltage (pu) and angle (degrees), generation and load (pu)."""
    name: str
    voltage: float
    angle: float
    pg: float = 0.0
    qg: float = 0.0
    pl: float = 0.0
    ql: float = 0.0


@dataclass
class Line:
    """A line record: series R + jX and the total shunt G + jB (half at each end), pu."""
    from_bus: str
    to_bus: str
    r: float
    x: float
    g: float = 0.0
    b: float = 0.0


@dataclass
class Transformer:
    """A transformer record: from_bus is the impedance side, to_bus the ratio
    side; ratio N2/N1 at PHI degrees (a blank N1 or N2 is 0, read as 1)."""
    from_bus: str
    to_bus: str
    r: float
    x: float
    n1: float = 0.0
    n2: float = 0.0
    phi: float = 0.0


@dataclass
class Machine:
    """A generator record: Xd' (pu), inertia H (s), damping D."""
    name: str
    bus: str
    xd: float
    h: float
    d: float = 0.0


@dataclass
class Event:
    """An event record: the period it starts (the closing FS record ends the last)."""
    start: float
    step: float
    report_interval: int
    file_interval: int
    word: str
    bus1: str = ""
    bus2: str = ""
    fault_r: float = 0.0
    fault_x: float = 0.0


@dataclass
class Case:
    """A study case, record by record as its file holds it.

    Values are the file's numbers as read (a blank field is 0); text is the
    file's bytes, one character per byte.  A Case can be edited and passed
    to simulate, critical_clearing_time, screen and modes in place of a
    path; it is then written as the case file text the study reads.

    Attributes:
        name: the case name (the file name without .EST), under which a
            study of the Case runs and its errors name it.
        path: the file it was read from, or None.
    """
    name: str
    titles: Tuple[str, str]
    frequency: float
    buses: List[Bus] = field(default_factory=list)
    lines: List[Line] = field(default_factory=list)
    transformers: List[Transformer] = field(default_factory=list)
    machines: List[Machine] = field(default_factory=list)
    events: List[Event] = field(default_factory=list)
    headings: List[str] = field(default_factory=lambda: [""] * 6)
    path: Optional[str] = None

    def _to_dict(self) -> dict:
        return {
            "titles": list(self.titles),
            "headings": list(self.headings),
            "frequency": self.frequency,
            "buses": [asdict(b) for b in self.buses],
            "lines": [asdict(x) for x in self.lines],
            "transformers": [asdict(t) for t in self.transformers],
            "machines": [asdict(m) for m in self.machines],
            "events": [asdict(e) for e in self.events],
        }

    @classmethod
    def _from_dict(cls, name: str, data: dict, path: Optional[str] = None) -> "Case":
        return cls(name=name, titles=tuple(data["titles"]), frequency=data["frequency"],
                   buses=[Bus(**b) for b in data["buses"]],
                   lines=[Line(**x) for x in data["lines"]],
                   transformers=[Transformer(**t) for t in data["transformers"]],
                   machines=[Machine(**m) for m in data["machines"]],
                   events=[Event(**e) for e in data["events"]],
                   headings=list(data["headings"]), path=path)


def read_case(path: "str | os.PathLike[str]") -> Case:
    """Reads a case file (NAME.EST) into a Case.

    The path is taken as the program takes a case: "CASO1", "CASO1.EST" or
    "casos/CASO1.EST" all read casos/CASO1.EST.  The file is read and
    checked as the study reads it.

    Raises:
        CaseError: an unreadable field or an early end (with its line, field
            and value), or a case the study refuses (kind "refused").
        UsageError: a path without a case name.
    """
    read = _kirvo.read_case(os.fsencode(path))
    return Case._from_dict(read["name"], read["case"], path=os.fspath(path))
