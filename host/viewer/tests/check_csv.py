"""Reads the CSV of entries back with Python's csv module and checks it
against the same entries' --json lines, cell by cell, by the rules that
exceptionlog-view --help gives for --csv.

    check_csv.py --viewer V [--sinks S] [--emulator "CMD ARG..."] --work DIR INPUT...

Each INPUT is copied into DIR under a name with a comma, a quote and a
blank, so that the source column needs quoting too. The viewer's --json
lines of them are the entries; their CSV is what `V --csv` prints, or,
with --sinks, what S --csv makes of those lines.
"""

import argparse
import csv
import io
import json
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

# The columns of --csv in their order, as the help text lists them.
COLUMNS = (
    ["source", "entry", "device", "data_type", "stamp_sec", "stamp_usec", "stamp_utc", "catalogue"]
    + ["syserr_code", "syserr_text", "dev_id", "dev_name", "errtype", "errtype_text", "dev_err_code",
       "error_type_index", "error_type_text", "dev_err_name", "phy_port_layer", "phy_port_layer_name",
       "port_bit_map", "ports_affected", "dsap", "uuid", "description", "jiffies", "in_use", "time_sec",
       "time_utc", "time_usec", "dev_inst"]
    + ["exception_type", "exception_type_text", "error_type", "inband_port_bit_map"]
    + ["bytes", "skipped"]
)


def member(entry, column):
    if column.startswith("stamp_"):
        return entry.get("stamp", {}).get(column[len("stamp_"):])
    if column in ("source", "entry", "device", "data_type", "catalogue", "bytes", "skipped"):
        return entry.get(column)
    return entry.get("record", {}).get(column)


def cell(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, list):
        return " ".join(cell(v) for v in value)
    return str(value)


def check_line_ends(text, failures):
    """Outside quoted fields every record ends in CR LF, and no CR or LF
    stands alone."""
    quoted = False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "\n" and (i == 0 or text[i - 1] != "\r"):
            failures.append(f"a bare LF at character {i}")
        elif not quoted and c == "\r" and text[i + 1:i + 2] != "\n":
            failures.append(f"a bare CR at character {i}")
    if not text.endswith("\r\n"):
        failures.append("the last record does not end in CR LF")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--sinks")
    parser.add_argument("--emulator", default="", help="the command that runs target programs")
    parser.add_argument("--work", required=True)
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    emulator = shlex.split(args.emulator)

    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    names = []
    for i, path in enumerate(args.inputs):
        name = f'capture {i}, "rack {i}".json'
        shutil.copyfile(path, work / name)
        names.append(name)

    env = dict(os.environ, TZ="UTC")
    viewer = emulator + [str(Path(args.viewer).resolve())]
    listing = subprocess.run(viewer + ["--json"] + names, cwd=work, env=env, capture_output=True, check=False)
    if listing.returncode not in (0, 1):
        sys.exit(f"exceptionlog-view --json exited {listing.returncode}: {listing.stderr.decode()}")
    entries = [json.loads(line) for line in listing.stdout.decode("utf-8").splitlines()]

    if args.sinks:
        sinks = emulator + [str(Path(args.sinks).resolve()), "--csv"]
        made = subprocess.run(sinks, cwd=work, env=env, input=listing.stdout, capture_output=True, check=False)
        expected_status = (0,)
    else:
        made = subprocess.run(viewer + ["--csv"] + names, cwd=work, env=env, capture_output=True, check=False)
        expected_status = (listing.returncode,)
    if made.returncode not in expected_status:
        sys.exit(f"the CSV was made with exit status {made.returncode}: {made.stderr.decode()}")
    (work / "entries.csv").write_bytes(made.stdout)

    failures = []
    text = made.stdout.decode("utf-8")  # strictly: a stray byte would fail here
    check_line_ends(text, failures)
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if not rows or rows[0] != COLUMNS:
        failures.append(f"the header row is {rows[:1]}, expected {COLUMNS}")
    body = rows[1:]
    if len(body) != len(entries):
        failures.append(f"{len(body)} rows for {len(entries)} entries")
    for number, (row, entry) in enumerate(zip(body, entries), start=1):
        if len(row) != len(COLUMNS):
            failures.append(f"row {number} has {len(row)} cells, expected {len(COLUMNS)}")
            continue
        for column, got in zip(COLUMNS, row):
            want = cell(member(entry, column))
            if got != want:
                failures.append(f"row {number}, {column}: {got!r}, expected {want!r}")
        for name in entry.get("record", {}):
            if name not in COLUMNS:
                failures.append(f"row {number}: record.{name} has no column")

    special = ',"\r\n'
    at = COLUMNS.index("description")
    hostile = sum(1 for row in body if len(row) > at and any(c in row[at] for c in special))
    print(f"{len(body)} rows read back, {hostile} descriptions with a comma, a quote or a line break")
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
