#!/usr/bin/env python3
"""Runs each command that prints JSON on the bundled examples and checks
every document against its schema in docs/schemas (python3-jsonschema).

    tools/check_json_schemas.py KIRVO_BINARY

Exits 0 when every document is valid, 1 naming the command and the first
error otherwise.  The documents cover the shapes each command can print:
a stable and an unstable run, a search with and without a scan, a
screening with a contingency that splits the network, the modes at
prefault and in a later period, an export of a case run and of a network
run's results file, and a network file's run."""

import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCHEMAS = ROOT / "docs" / "schemas"
EXAMPLES = ROOT / "examples"
MATPOWER = ROOT.parent / "shared" / "data" / "matpower"

# (schema, command words, whether a non-zero status is expected)
RUNS = [
    ("run", ["NUEVEBAR", "--json"]),
    ("run", ["UNAMAQI", "--json"]),
    ("run", ["CASE39", "--json", "--threshold", "20"]),
    ("cct", ["cct", "NUEVEBAR", "--json"]),
    ("cct", ["cct", "NUEVEBAR", "--json", "--scan"]),
    ("cct", ["cct", "CASE9", "--json"]),
    ("screen", ["screen", "NUEVEBAR", "--json", "--jobs", "2"]),
    ("screen", ["screen", "CASE9", "--json", "--jobs", "2"]),
    ("modes", ["modes", "CASE39", "--json"]),
    ("modes", ["modes", "NUEVEBAR", "--json", "--state", "2"]),
    ("export", ["export", "NUEVEBAR", "--format", "json"]),
    ("export", ["export", "UNAMAQI", "--format", "json"]),
]


def store():
    """Every schema by its $id, for the references between them."""
    schemas = {}
    for path in SCHEMAS.glob("*.schema.json"):
        schema = json.loads(path.read_text())
        Draft202012Validator.check_schema(schema)
        schemas[schema["$id"]] = schema
    return schemas


def validator(name, schemas):
    schema = json.loads((SCHEMAS / f"{name}.schema.json").read_text())
    try:  # jsonschema 4.18 and later
        from referencing import Registry, Resource
        registry = Registry().with_resources(
            (uri, Resource.from_contents(s)) for uri, s in schemas.items())
        return Draft202012Validator(schema, registry=registry)
    except ImportError:  # Debian 12's 4.10
        from jsonschema import RefResolver
        return Draft202012Validator(schema, resolver=RefResolver.from_schema(schema, store=schemas))


def main():
    kirvo = str(pathlib.Path(sys.argv[1]).resolve())
    schemas = store()
    runs = list(RUNS)
    if (MATPOWER / "case9.m").exists():
        case9 = str(MATPOWER / "case9.m")
        runs.append(("network_run", ["run", case9, "--machines", "typical", "--fault", "7",
                                     "--clear", "0.2", "--open", "7-8", "--json"]))
        runs.append(("network_run", ["run", case9, "--machines", "typical", "--fault", "7",
                                     "--clear", "1.5", "--json"]))
    psse = EXAMPLES / "psse"
    if (psse / "kundur-twoarea.raw").exists():
        runs.append(("network_run", ["run", str(psse / "kundur-twoarea.raw"), "--dyr",
                                     str(psse / "kundur-twoarea.dyr"), "--fault", "8", "--clear",
                                     "0.2", "--json"]))
    # The searches of a network file, on the bundled MATPOWER example.
    network = EXAMPLES / "matpower"
    table = ["--machines", str(network / "case9_machines.csv"), "--end", "1"]
    runs.append(("cct", ["cct", str(network / "case9.m"), *table, "--fault", "8", "--open", "8-9",
                         "--json"]))
    runs.append(("screen", ["screen", str(network / "case9.m"), *table, "--json", "--jobs", "2"]))
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for case in EXAMPLES.glob("*.EST"):
            shutil.copy(case, folder)
        for name in ("NUEVEBAR", "UNAMAQI"):  # the runs that export reads
            subprocess.run([kirvo, name], cwd=folder, capture_output=True, check=True)
        # A network run's results file with two buses saved, for export.
        matpower = EXAMPLES / "matpower"
        subprocess.run([kirvo, "run", str(matpower / "case9.m"), "--machines", "typical",
                        "--fault", "7", "--clear", "0.2", "--open", "7-8", "--save-buses", "7,8",
                        "--output", "RED9"], cwd=folder, capture_output=True, check=True)
        runs.append(("export", ["export", "RED9", "--format", "json"]))
        for schema, words in runs:
            done = subprocess.run([kirvo, *words], cwd=folder, capture_output=True, text=True)
            shown = "kirvo " + " ".join(words)
            if done.returncode not in (0, 4):
                print(f"{shown}: status {done.returncode}: {done.stderr.strip()}")
                failures += 1
                continue
            document = json.loads(done.stdout)
            errors = sorted(validator(schema, schemas).iter_errors(document), key=str)
            if errors:
                print(f"{shown}: not valid against {schema}.schema.json: {errors[0].message} "
                      f"at {list(errors[0].absolute_path)}")
                failures += 1
            else:
                print(f"{shown}: valid ({schema})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
