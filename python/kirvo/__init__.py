"""kirvo: transient (first-swing) stability studies of power systems, from Python.

    import kirvo
    result = kirvo.simulate("examples/NUEVEBAR.EST")
    result.angle            # ndarray (samples, machines), degrees
    result.to_frame()       # pandas DataFrame
    kirvo.screen("examples/CASE39.EST", jobs=4)
    net = kirvo.read_network("case39.m", machines="typical")
    kirvo.simulate(net, fault=16, clear=0.2, open="16-17").verdict

The study is the program's own (the same numbers as its files); its
messages stay in Spanish, as the program prints them.
"""

from .case import Bus, Case, Event, Line, Machine, Transformer, read_case
from .clearing import ClearingTime, Trial, critical_clearing_time
from .errors import CaseError, KirvoError, UsageError
from .modes import modes
from .network import MachineConstants, Network, NetworkEvent, read_network
from .result import NETWORK_QUANTITIES, QUANTITIES, Period, Result, Verdict, simulate
from .screening import SCREEN_COLUMNS, read_screen_csv, screen

__all__ = [
    "Bus", "Case", "CaseError", "ClearingTime", "Event", "KirvoError", "Line", "Machine",
    "MachineConstants", "NETWORK_QUANTITIES", "Network", "NetworkEvent", "Period", "QUANTITIES",
    "Result", "SCREEN_COLUMNS", "Transformer", "Trial", "UsageError", "Verdict",
    "critical_clearing_time", "modes", "read_case", "read_network", "read_screen_csv", "screen",
    "simulate",
]
