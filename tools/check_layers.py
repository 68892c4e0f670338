#!/usr/bin/env python3
"""Checks the include graph of src/: every include points to the same layer
or a lower one, so nothing below includes a front end, and the folders that
share a layer do not include each other round in a cycle, so the graph of
folders has no cycle at all.  Prints each upward include and each cycle and
exits 1 when there is one."""
import pathlib
import re
import sys

# Bottom up.  The units of a study run (units/) sit below every subsystem
# that reads or writes through them; the case model and the exact engine's
# case record (casedata/), the engine's stages (network/, simulation/,
# events/), the sparse engine (sparse/, networks of any size), the study
# core (study/); the small-signal analysis (modes/),
# which runs studies, above it; the energy-function estimate (energy/) on
# the modes' machines; the command-line reader and the exit statuses
# (cli/), the text files the front ends share (textio/), the front ends'
# libraries (plot/, importer/, the sparse engine's adapter of the MATPOWER
# reader beside the importer, and the PSS/E readers, psse/), the front ends
# (frontend/) and the Python package's binding (python/) above the front
# ends whose units and outputs it uses.
LAYERS = [
    ["recordio"],
    ["units"],
    ["casedata"],
    ["network"],
    ["simulation"],
    ["events"],
    ["sparse"],
    ["study"],
    ["modes"],
    ["energy"],
    ["cli"],
    ["textio"],
    ["plot", "importer", "sparse/matpower_network", "psse"],
    ["frontend"],
    ["python"],
]


def group_of(path):
    """The layer index and the prefix (the folder, or the part of one that
    makes a layer of its own) of a header or source named from src/."""
    stem = path.rsplit(".", 1)[0]
    best, best_prefix = None, ""
    for index, prefixes in enumerate(LAYERS):
        for prefix in prefixes:
            if (stem == prefix or stem.startswith(prefix + "/")) and len(prefix) > len(best_prefix):
                best, best_prefix = index, prefix
    return best, best_prefix


def layer_of(path):
    """The layer index of a header or source named from src/: the layer of
    its longest matching prefix."""
    return group_of(path)[0]


def same_layer_cycles(edges):
    """The cycles of a graph given as {group: {groups it includes}}, each as
    the list of its groups in include order, first one repeated at the end;
    each cycle once, starting at its smallest group."""
    cycles = []
    seen = set()

    def walk(path, on_path):
        for nxt in sorted(edges.get(path[-1], ())):
            if nxt == path[0]:
                cycle = path + [nxt]
                key = frozenset(path)
                if min(path) == path[0] and key not in seen:
                    seen.add(key)
                    cycles.append(cycle)
            elif nxt not in on_path and nxt > path[0]:
                walk(path + [nxt], on_path | {nxt})

    for start in sorted(edges):
        walk([start], {start})
    return cycles


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    include = re.compile(r'^#include "([^"]+)"', re.M)
    faults = []
    same_layer = {}  # group -> groups of its own layer that it includes
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        name = file.relative_to(src).as_posix()
        own, own_group = group_of(name)
        for target in include.findall(file.read_text()):
            other, other_group = group_of(target)
            if own is None or other is None:
                faults.append(f"{name}: unknown layer for {target}")
            elif other > own:
                faults.append(f"{name} includes {target} from a higher layer")
            elif other == own and other_group != own_group:
                same_layer.setdefault(own_group, set()).add(other_group)
    for cycle in same_layer_cycles(same_layer):
        faults.append("folders of one layer include each other: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
