"""kirvo.read_network and the runs of a network: MATPOWER (.m) and PSS/E
(.raw + .dyr) networks of any size, studied by the sparse engine as
`kirvo run NETWORK` studies them."""

from __future__ import annotations

import os
import re
from dataclasses import dataclass
from typing import List, NamedTuple, Optional, Tuple, Union

from . import _kirvo
from ._source import positive
from .errors import UsageError

BranchGiven = Union[str, Tuple[int, int], Tuple[int, int, Union[int, str]]]


@dataclass(frozen=True)
class NetworkEvent:
    """An event of a network run, as the run took it.

    kind: "fault", "clear_fault", "open_branch", "close_branch" or
    "trip_generator"; time (s); bus (a fault and its clearing, a trip);
    from_bus, to_bus, circuit (the K-th branch between the two buses in
    the file's order) and circuit_id (its ID: a PSS/E case's CKT, else K)
    of a branch; machine (a trip); r and x (pu) of a fault; description:
    the summary's words for it (Spanish).
    """
    time: float
    kind: str
    bus: Optional[int]
    from_bus: Optional[int]
    to_bus: Optional[int]
    circuit: Optional[int]
    circuit_id: Optional[str]
    machine: Optional[str]
    r: Optional[float]
    x: Optional[float]
    description: str


class MachineConstants(NamedTuple):
    """A machine's classical constants: inertia h (s), transient reactance
    xd (pu) and damping d (pu power per rad/s), each on rating_mva."""
    h: float
    xd: float
    d: float
    rating_mva: float


class Network:
    """A network file read with its machines' data, ready to be simulated
    under any events (kirvo.simulate(network, fault=..., ...)).

    Attributes:
        path: the network file as given.
        format: "matpower" or "psse".
        buses, branches: the energized part the engine studies.
        case_buses: every bus of the file.
        machines: the machine names of `kirvo run`: "G" and the bus number,
            with ":ID" for a PSS/E network or a MATPOWER bus with several
            generator rows ("G30", "G2:2", "G101:1").
        frequency: Hz.
        machine_data: "table", "typical" or "dyr"; typical_machines: how
            many took typical constants.
        notes: what the readers left out or assumed (Spanish), as the
            command's summary lists them.
        constants: per machine, the MachineConstants the study takes.
        base_mva: the system base, MVA.

    A Network pickles as the reading it came from, so that it can be sent
    to the workers of an executor, which read the same files (a path
    relative to the working folder must name them there too).
    """

    def __init__(self, study, path: str, read: tuple = ()) -> None:
        self._study = study
        self._read = read  # read_network's arguments, to read it again elsewhere
        d = study.describe()
        self.path: str = path
        self.format: str = d["format"]
        self.buses: int = d["buses"]
        self.branches: int = d["branches"]
        self.case_buses: int = d["case_buses"]
        self.machines: List[str] = list(d["machines"])
        self.frequency: float = d["frequency"]
        self.machine_data: str = d["machine_data"]
        self.typical_machines: int = d["typical_machines"]
        self.notes: List[str] = list(d["notes"])
        self.base_mva: float = d["base_mva"]
        self.constants: List[MachineConstants] = [MachineConstants(*c) for c in d["constants"]]

    def __reduce__(self):
        # Pickled as the reading it came from: a worker process (a
        # ProcessPoolExecutor's, a Dask cluster's) reads the same files.
        return (read_network, self._read)

    def __repr__(self) -> str:
        return (f"<kirvo.Network {self.path} ({self.format}): {self.buses} buses, "
                f"{self.branches} branches, {len(self.machines)} machines>")


def _path_bytes(value, what: str) -> Optional[bytes]:
    if value is None:
        return None
    if isinstance(value, (str, bytes, os.PathLike)):
        return os.fsencode(value)
    raise UsageError(f"{what} necesita la ruta de un archivo, no {type(value).__name__}")


def read_network(path: "str | os.PathLike[str]",
                 machines: "Optional[str | os.PathLike[str]]" = None,
                 dyr: "Optional[str | os.PathLike[str]]" = None,
                 raw_version: Optional[int] = None,
                 frequency: Optional[float] = None,
                 ignore_unsupported: bool = False) -> Network:
    """Reads a network file and its machines' data, as `kirvo run` does.

    Args:
        path: a MATPOWER case (.m) or a PSS/E power-flow file (.raw).
        machines: "typical" (H 5 s, Xd' 0.25 pu, D 0 on each machine's
            rating) or the path of a machine table (CSV bus,H,xd,D[,mbase][,id],
            one row per generator in service); either this or dyr.
        dyr: PSS/E dynamic data for the network (a .raw, or a .m with the
            same bus numbers): each generator's machine record, converter
            units (REGCA1 ...) as negative loads at their prefault P and Q;
            with machines="typical", a generator without a machine record
            takes typical constants instead of being refused.
        raw_version: the .raw file's version when it does not state it.
        frequency: Hz; the .raw file's, or 60 Hz, when None.
        ignore_unsupported: leave out (and name in the notes) a .raw case's
            in-service DC lines, FACTS devices, GNE devices and induction
            machines, which are refused otherwise.

    The messages are the command's, in Spanish, naming its options
    (--machines for machines, and so on).

    Raises:
        CaseError: a file that cannot be read or parsed (file, line, field
            "column N" and value where the message gives them), a machine
            table that does not fit the network, or a network the engine
            refuses (kind "refused").
        UsageError: a bad argument or a missing one.
    """
    version = 0
    if raw_version is not None:
        try:
            version = int(raw_version)
        except (TypeError, ValueError):
            version = 0
        if not (1 <= version <= 99) or version != raw_version:
            raise UsageError(f"raw_version necesita un numero de version de 1 a 99, no "
                             f"'{raw_version}'")
    hz = 0.0 if frequency is None else positive("frequency", frequency, "Hz")
    study = _kirvo.read_network(_path_bytes(path, "path"), _path_bytes(machines, "machines"),
                                _path_bytes(dyr, "dyr"), version, hz, bool(ignore_unsupported))
    return Network(study, os.fspath(path),
                   (path, machines, dyr, raw_version, frequency, bool(ignore_unsupported)))


_BRANCH = re.compile(r"(\d+)-(\d+)(?::(.*))?", re.DOTALL)


def _whole(what: str, value, noun: str, high: float) -> int:
    """A whole number from 1 to high: an int, or the digits of a str."""
    if isinstance(value, str) and value.strip().isdigit():
        value = int(value)
    try:
        number = int(value)
        whole = number == value and not isinstance(value, bool)
    except (TypeError, ValueError, OverflowError):
        whole = False
    if not whole or not 1 <= number <= high:
        raise UsageError(f"{what}: '{value}' no es {noun}")
    return number


def _bus(what: str, value) -> int:
    return _whole(what, value, "un numero de barra", 10 ** 15)


def _time(what: str, value) -> float:
    try:
        t = float(value)
    except (TypeError, ValueError):
        t = float("nan")
    if not (t >= 0.0) or t == float("inf"):
        raise UsageError(f"{what} necesita un tiempo en segundos, no '{value}'")
    return t


def _not_negative(what: str, value, unit: str) -> float:
    try:
        number = float(value)
    except (TypeError, ValueError):
        number = float("nan")
    if not (number >= 0.0) or number == float("inf"):
        raise UsageError(f"{what} necesita {unit} no negativa, no '{value}'")
    return number


def _circuit(what: str, given) -> str:
    """The ID of a circuit: a whole number K >= 1 (the K-th between the two
    buses, or a PSS/E CKT of those digits) or a PSS/E CKT, quotes optional."""
    if isinstance(given, str):
        text = given.strip()
        if len(text) >= 2 and text[0] == text[-1] and text[0] in "'\"":
            text = text[1:-1].strip()
        if not text:
            raise UsageError(f"{what}: '{given}' no es un ID de circuito (vacio)")
        return text
    return str(_whole(what, given, "un numero de circuito", 10 ** 6))


def _branch(what: str, given: BranchGiven) -> Tuple[int, int, str, str]:
    """(from, to, circuit ID, text) of "F-T", "F-T:ID", (F, T) or (F, T, ID);
    ID "" for every circuit between the two buses."""
    if isinstance(given, str):
        m = _BRANCH.fullmatch(given.strip())
        if m is None:
            raise UsageError(f"{what}: '{given}' no es una rama F-T o F-T:ID (numeros de barra, "
                             "circuito)")
        parts = [m.group(1), m.group(2)] + ([m.group(3)] if m.group(3) is not None else [])
    elif isinstance(given, (tuple, list)) and len(given) in (2, 3):
        parts = list(given)
    else:
        raise UsageError(f"{what}: {given!r} no es una rama 'F-T', 'F-T:ID', (F, T) o (F, T, ID)")
    f, t = _bus(what, parts[0]), _bus(what, parts[1])
    circuit = _circuit(what, parts[2]) if len(parts) == 3 else ""
    text = given if isinstance(given, str) else f"{f}-{t}" + (f":{circuit}" if circuit else "")
    return f, t, circuit, text


def _at(what: str, given) -> Tuple[object, float]:
    """(head, time) of "HEAD@S" or (head..., S)."""
    if isinstance(given, str):
        head, sep, when = given.rpartition("@")
        if not sep:
            raise UsageError(f"{what}: '{given}' no lleva @S")
        return head, _time(what, when)
    if isinstance(given, (tuple, list)) and len(given) >= 2:
        rest = tuple(given[:-1])
        return (rest[0] if len(rest) == 1 else rest), _time(what, given[-1])
    raise UsageError(f"{what}: {given!r} no es 'X@S' ni (X, S)")


def _items(value) -> list:
    """The events of one argument: a str holds one or several,
    comma-separated (as the command's option); a tuple with a number in it
    is one ((16, 17), ("16-17", 0.6)); a list, a tuple of strings or any
    other iterable holds several."""
    if value is None:
        return []
    if isinstance(value, str):
        return value.split(",")
    if isinstance(value, tuple) and not all(isinstance(v, str) for v in value):
        return [value]
    return list(value)


def _trip(given) -> Tuple[int, str, float, str]:
    head, t = _at("trip_generator", given)
    if isinstance(head, str):
        bus, sep, ident = head.partition(":")
        if sep and not ident:
            raise UsageError(f"trip_generator: '{given}' tiene un ID vacio")
    elif isinstance(head, tuple) and len(head) == 2:
        bus, ident = head[0], str(head[1])
    else:
        bus, ident = head, ""
    number = _bus("trip_generator", bus)
    text = given if isinstance(given, str) else f"{number}" + (f":{ident}" if ident else "") + f"@{t!r}"
    return number, ident, t, text


# A run keeps five doubles per sample and machine: the five arrays.
_BYTES_PER_SAMPLE_AND_MACHINE = 5 * 8


def _memory_limit() -> Optional[int]:
    """The most a run's samples may take: half of the machine's memory."""
    try:
        return os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE") // 2
    except (AttributeError, ValueError, OSError):
        return None


def _check_memory(network: Network, step: float, end: float, every: int) -> None:
    samples = int(end / step) // every + 2
    needed = samples * len(network.machines) * _BYTES_PER_SAMPLE_AND_MACHINE
    limit = _memory_limit()
    if limit is not None and needed > limit:
        raise UsageError(f"la corrida guardaria {samples} muestras de {len(network.machines)} "
                         f"maquinas, unos {needed / 1e9:.1f} GB: mas de la mitad de la memoria "
                         f"de la maquina ({2 * limit / 1e9:.1f} GB); un paso mayor o un fin "
                         "menor la achica")


def simulate_network(network: Network, threshold: float, write_files: bool, *, fault=None,
                     fault_time=None, clear=None, open=None, reclose=None, trip_generator=None,
                     fault_r=None, fault_x=None, step=None, end=None, criterion=None,
                     save_every=None):
    """The dictionary of one run of network (kirvo.simulate's network half)."""
    if criterion is None:
        criterion = "relative"
    if criterion not in ("relative", "absolute"):
        raise UsageError(f"criterion es relative o absolute, no '{criterion}'")
    opens = [_branch("open", b) for b in _items(open)]
    recloses = []
    for given in _items(reclose):
        head, t = _at("reclose", given)
        recloses.append(_branch("reclose", head) + (t,))
    trips = [_trip(given) for given in _items(trip_generator)]
    step = 0.001 if step is None else positive("step", step, "segundos")
    end = 3.0 if end is None else _time("end", end)
    every = 1 if save_every is None else _whole("save_every", save_every, "un numero de pasos",
                                                 10 ** 6)
    if end > 0.0 and end / step <= 1e6:  # the command refuses the rest
        _check_memory(network, step, end, every)
    return _kirvo.simulate_network(
        network._study,
        0 if fault is None else _bus("fault", fault),
        0.1 if fault_time is None else _time("fault_time", fault_time),
        -1.0 if clear is None else _time("clear", clear),
        0.0 if fault_r is None else _not_negative("fault_r", fault_r, "una resistencia en pu"),
        0.0 if fault_x is None else _not_negative("fault_x", fault_x, "una reactancia en pu"),
        opens, recloses, trips, step, end, threshold, criterion == "absolute", every,
        write_files, 0 if save_every is None else every)


def is_network_path(value) -> bool:
    """Whether a path names a network file (.m or .raw) rather than a case."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        return False
    name = os.fsdecode(value).lower()
    return name.endswith(".m") or name.endswith(".raw")
