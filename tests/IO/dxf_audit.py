#!/usr/bin/python3
"""Audits DXF files with ezdxf and lists what it reads back.

    dxf_audit.py FILE...

For each file prints one JSON line: the version, the audit errors and the
model-space entities in file order (type and layer). Exits 1 when a file
does not load or its audit finds an error.
"""

import json
import sys

import ezdxf

failed = False
for path in sys.argv[1:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # noqa: BLE001 - every failure to load is reported
        print(json.dumps({"file": path, "load": str(e)}))
        failed = True
        continue
    auditor = doc.audit()
    errors = [f"{e.code}: {e.message}" for e in auditor.errors]
    failed = failed or bool(errors)
    entities = [[e.dxftype(), e.dxf.layer] for e in doc.modelspace()]
    print(json.dumps({"file": path, "version": doc.dxfversion, "errors": errors, "entities": entities}))
sys.exit(1 if failed else 0)
