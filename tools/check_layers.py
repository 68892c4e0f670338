#!/usr/bin/env python3
"""Checks the include graph of src/: every include points to the same layer
or a lower one, so the graph has no cycle and nothing below includes a front
end.  Prints each upward include and exits 1 when there is one."""
import pathlib
import re
import sys

# Bottom up.  The units of a study run (study/study_units.h) sit below every
# subsystem that reads or writes through them; the sparse engine (sparse/,
# networks of any size) above the exact one's events and below the rest of
# study/, the study core; the small-signal analysis (modes/), which runs
# studies, above the core; the energy-function estimate (energy/) on the
# modes' machines; the command-line reader and the front ends on top, with
# the sparse engine's adapter of the MATPOWER reader beside the importer.
LAYERS = [
    ["recordio"],
    ["study/study_units", "study/result_layout", "study/helper_threads"],
    ["casedata"],
    ["network"],
    ["simulation"],
    ["events"],
    ["sparse"],
    ["study"],
    ["modes"],
    ["energy"],
    ["cli"],
    ["plot", "importer", "sparse/matpower_network"],
    ["driver"],
]


def layer_of(path):
    """The layer index of a header or source named from src/: the layer of
    its longest matching prefix."""
    stem = path.rsplit(".", 1)[0]
    best, best_length = None, -1
    for index, prefixes in enumerate(LAYERS):
        for prefix in prefixes:
            if (stem == prefix or stem.startswith(prefix + "/")) and len(prefix) > best_length:
                best, best_length = index, len(prefix)
    return best


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    include = re.compile(r'^#include "([^"]+)"', re.M)
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        name = file.relative_to(src).as_posix()
        own = layer_of(name)
        for target in include.findall(file.read_text()):
            other = layer_of(target)
            if own is None or other is None:
                faults.append(f"{name}: unknown layer for {target}")
            elif other > own:
                faults.append(f"{name} includes {target} from a higher layer")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
