"""kirvo.simulate and its Result: one run of a case, its samples as NumPy arrays."""

from __future__ import annotations

from dataclasses import dataclass
import json
import os
from typing import List, Optional, Tuple

import numpy as np

from . import _kirvo
from ._source import case_argument, positive
from .errors import UsageError

# The five quantities, in the order of the result files _d, _w, _a, _E, _P.
QUANTITIES = ("angle", "speed", "acceleration", "electrical_power", "accelerating_power")
# Those of a network run.
NETWORK_QUANTITIES = ("angle", "speed", "electrical_power", "mechanical_power",
                      "accelerating_power")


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
    machines, judged at every integration step against the threshold
    (criterion "absolute"; a network run judges by default, criterion
    "relative", the largest change of any two machines' separation from its
    prefault value, and leaves out a tripped machine from its trip on).

    stable: below the threshold throughout and every state finite.
    largest_separation (degrees), time_of_largest (s), leading and lagging
    (the machines ahead and behind there); reached, time_reached,
    reached_leading, reached_lagging: the first step at the threshold;
    non_finite, non_finite_machine, non_finite_time: the first state that
    stopped being finite.  In a network run, largest_separation,
    time_of_largest, leading and lagging are None when no step was judged
    or a state stopped being finite, as in `kirvo run --json`.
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
    criterion: str = "absolute"


class Result:
    """The samples of one run.  Of a case file: the rows of its five result
    files, at full precision (the files print them with three decimals).
    Of a network: one sample at 0 and one after every integration step (or
    those save_every keeps).

    Attributes:
        time: ndarray (samples,), the simulation clock of each sample, s.
        angle: ndarray (samples, machines), rotor angle DELTA, degrees.
        speed: speed deviation OMEGA, electrical rad/s.
        acceleration: ALFA, rad/s^2 (None for a network).
        electrical_power: PELEC, pu on the system base.
        mechanical_power: PMEC, pu (None for a case file, whose _P file
            holds the accelerating power instead).
        accelerating_power: PACEL = PMEC - PELEC, pu.
        quantities: the names of the arrays above that the run has.
        machines: the machine names, in the order of the case file (of a
            network: the names of `kirvo run`, Network.machines).
        events: the Periods of a case's run, FS last; the NetworkEvents of
            a network's run, by time.
        verdict: the Verdict of the run.
        largest_separation: verdict.largest_separation, degrees.
        case_file: the case file the run read (None for a network).
        network: the Network of the run (None for a case file).
        summary: the JSON object of `kirvo run --json` for the same run,
            as a dict (None for a case file).
    """

    def __init__(self, raw: dict, network=None) -> None:
        self.time: np.ndarray = raw["time"]
        self.network = network
        self.summary: Optional[dict] = None
        self.mechanical_power: Optional[np.ndarray] = None
        self.acceleration: Optional[np.ndarray] = None
        if network is None:
            values = raw["values"]
            self.angle: np.ndarray = values[0]
            self.speed: np.ndarray = values[1]
            self.acceleration = values[2]
            self.electrical_power: np.ndarray = values[3]
            self.accelerating_power: np.ndarray = values[4]
            self.events: list = [Period(**p) for p in raw["periods"]]
            self.case_file: Optional[str] = raw["case_file"]
            self.quantities: Tuple[str, ...] = QUANTITIES
        else:
            from .network import NetworkEvent

            self.angle = raw["angle"]
            self.speed = raw["speed"]
            self.electrical_power = raw["electrical_power"]
            self.mechanical_power = raw["mechanical_power"]
            self.accelerating_power = raw["accelerating_power"]
            self.events = [NetworkEvent(**e) for e in raw["events"]]
            self.case_file = None
            self.summary = json.loads(raw["summary"])
            self.quantities = NETWORK_QUANTITIES
        self.machines: List[str] = list(raw["machines"])
        self.verdict = Verdict(**raw["verdict"])

    @property
    def largest_separation(self) -> Optional[float]:
        return self.verdict.largest_separation

    @property
    def stable(self) -> bool:
        return self.verdict.stable

    def to_frame(self):
        """The samples as a pandas DataFrame: index "time" (s), columns a
        MultiIndex (quantity, machine) with the quantities named as this
        Result's arrays: frame["angle"]["GEN"] is one machine's angle."""
        import pandas as pd

        columns = pd.MultiIndex.from_product([self.quantities, self.machines],
                                             names=["quantity", "machine"])
        data = np.hstack([getattr(self, q) for q in self.quantities])
        return pd.DataFrame(data, index=pd.Index(self.time, name="time"), columns=columns)

    def __repr__(self) -> str:
        state = "stable" if self.verdict.stable else "unstable"
        largest = self.largest_separation
        shown = "none" if largest is None else f"{largest:.3f} degrees"
        source = self.case_file if self.network is None else self.network.path
        return (f"<kirvo.Result {source}: {len(self.time)} samples of "
                f"{len(self.machines)} machines, {state}, largest separation {shown}>")


def simulate(case_or_network, threshold: float = 180.0, write_files: bool = False, *,
             fault: Optional[int] = None, fault_time: Optional[float] = None,
             clear: Optional[float] = None, open=None, reclose=None, trip_generator=None,
             fault_r: Optional[float] = None, fault_x: Optional[float] = None,
             step: Optional[float] = None, end: Optional[float] = None,
             criterion: Optional[str] = None, save_every: Optional[int] = None) -> Result:
    """Runs the study of a case, or of a network under the events given.

    Args:
        case_or_network: a Case, the path of a case file ("CASO1.EST"), or
            a Network (kirvo.read_network).
        threshold: the separation, in degrees, at which the verdict says the
            run loses synchronism (the batch run's --threshold).
        write_files: also write the program's files, the same bytes as
            the command writes: for a case path, beside the case file,
            NAME.SAL, the five NAME_*.ADF and the trace KIRVOPAX.DBG, as
            `kirvo CASO1`; for a network, NAME.h5 in the working folder
            (NAME the network file's stem), as `kirvo run` writes it (with
            --save-every save_every when it is given).

    For a network only, the options of `kirvo run`:
        fault: the bus of a three-phase fault (none when None), from
            fault_time (s, 0.1 by default) through fault_r + j fault_x (pu,
            0 by default: a solid fault).
        clear: when the fault is cleared (never when None); then the
            branches of open open: "F-T" (every branch in service between
            buses F and T), "F-T:ID" (the circuit of that ID: a PSS/E
            case's CKT, quotes optional, or K for the K-th of them in a
            MATPOWER case's order), (F, T) or (F, T, ID).
        reclose: "F-T[:ID]@S" or (branch, S): a branch opened by open closes
            again at S.
        trip_generator: "BUS[:ID]@S", (BUS, S) or (BUS, ID, S): the
            generators of the bus (or the one with that ID) leave at S.
        open, reclose and trip_generator take a str (one item, or several
            separated by commas), a tuple with a number in it (one item),
            or a list (or a tuple of str) of items.
        step, end: the integration step and the end of the run, s (0.001
            and 3.0 by default).
        criterion: "relative" (by default) or "absolute" (Verdict).
        save_every: keep one sample every save_every steps (and the first
            at or after each event's instant, and the last), as `kirvo run
            --save-every` keeps them in its results file; every step's when
            None.  The verdict judges every step whatever is kept.

    The study runs with the GIL released; Ctrl-C stops it after the step
    being integrated (with write_files, every file keeps what was written).

    Raises:
        CaseError: the case or network cannot be read, is refused or the
            run aborts; a load flow that does not converge.
        UsageError: a bad argument, a bus, branch or generator the network
            does not have in service, or a network run whose samples would
            take more than half of the machine's memory (each sample holds
            every machine's five values).
    """
    from .network import Network, is_network_path, simulate_network

    threshold = positive("threshold", threshold, "grados")
    network_options = dict(fault=fault, fault_time=fault_time, clear=clear, open=open,
                           reclose=reclose, trip_generator=trip_generator, fault_r=fault_r,
                           fault_x=fault_x, step=step, end=end, criterion=criterion,
                           save_every=save_every)
    if isinstance(case_or_network, Network):
        return Result(simulate_network(case_or_network, threshold, bool(write_files),
                                       **network_options),
                      network=case_or_network)
    given = sorted(k for k, v in network_options.items() if v is not None)
    if given:
        raise UsageError(", ".join(given) + ": son opciones de una red (kirvo.read_network); "
                         "un caso lleva sus eventos en su archivo")
    if is_network_path(case_or_network):
        raise UsageError(f"'{os.fspath(case_or_network)}' es una red: se lee con "
                         "kirvo.read_network(ruta, machines=...) y se simula lo que devuelve")
    data, name = case_argument(case_or_network)
    return Result(_kirvo.simulate(data, name, threshold, bool(write_files)))
