#!/usr/bin/env python3
"""Checks that no engine or cli file includes a header of a layer above it.

The layer table is read from docs/architecture.md (the rows between the
"layer-rules" markers), so the page a newcomer reads and the rule the tests
enforce are one text. A row names a folder (or one file) and the folders it
may include besides its own; a file belongs to the row of the longest folder
that contains it, so engine/BIM/Commands/X.cpp follows the engine/BIM/Commands
row, not the engine/BIM one, and a header there counts as engine/BIM/Commands
for everyone who includes it.

Usage: check-layers.py [--rules docs/architecture.md] [root]
Prints one line per upward include ("path:line: includes header (folder may
include: ...)") and exits 1 when there is any.
"""

import argparse
import pathlib
import re
import sys

BEGIN = "<!-- layer-rules:begin -->"
END = "<!-- layer-rules:end -->"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc", ".ipp"}


def folder_name(word):
    """`Math` -> engine/Math, `BIM/Commands` -> engine/BIM/Commands, `cli` -> cli."""
    word = word.strip().strip("`").strip()
    if not word:
        return None
    if word == "cli" or word.startswith("engine/") or word.startswith("cli/"):
        return word.rstrip("/")
    return "engine/" + word.rstrip("/")


def read_rules(path):
    text = path.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        sys.exit(f"{path}: no layer table between {BEGIN} and {END}")
    block = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rules = {}
    for line in block.splitlines():
        line = line.strip()
        if not line.startswith("|") or set(line) <= set("|-: "):
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) < 2 or not cells[0].startswith("`"):
            continue  # the header row
        owner = folder_name(cells[0])
        allowed = [owner]  # in the table's order, for the messages
        for word in cells[1].split(","):
            if word.strip() in {"", "—", "-", "nothing"}:
                continue
            allowed.append(folder_name(word))
        rules[owner] = allowed
    if not rules:
        sys.exit(f"{path}: the layer table has no rows")
    return rules


def owner_of(path, rules):
    """The row a path (relative, with forward slashes) belongs to: the file's
    own row, else the longest folder row that contains it."""
    if path in rules:
        return path
    best = None
    for key in rules:
        if path.startswith(key + "/") and (best is None or len(key) > len(best)):
            best = key
    return best


def folder_of(path, rules):
    """The folder row a header counts as (file rows never name a header's layer)."""
    best = None
    for key in rules:
        if path.startswith(key + "/") and (best is None or len(key) > len(best)):
            best = key
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--rules", default=None)
    args = parser.parse_args()
    root = pathlib.Path(args.root).resolve()
    rules = read_rules(pathlib.Path(args.rules) if args.rules else root / "docs" / "architecture.md")

    faults = []
    files = sorted(p for top in ("engine", "cli") if (root / top).is_dir()
                   for p in (root / top).rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
    for file in files:
        rel = file.relative_to(root).as_posix()
        owner = owner_of(rel, rules)
        if owner is None:
            faults.append(f"{rel}: its folder has no row in the layer table of docs/architecture.md")
            continue
        allowed = rules[owner]
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if "/" not in header:
                continue  # a library header or one beside the file
            if not (header.startswith("engine/") or header.startswith("cli/")):
                continue
            target = folder_of(header, rules)
            if target is None:
                faults.append(f"{rel}:{number}: includes {header}, which lies in no folder of the layer table")
            elif target not in allowed:
                may = ", ".join(a for a in allowed if a != owner) or "nothing else"
                faults.append(f"{rel}:{number}: includes {header} ({owner} may include: {may})")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layer rules")
        return 1
    print(f"{len(files)} files follow the layer rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
