#!/usr/bin/env python3
"""Validates QC reports, batch summaries and output records against the renderer's schema.

usage: validate-qc.py SCHEMA FILE...   (exit status 1 and one line per error when any fails)
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    # Each kind of document against its own part, so an error names what that part lacks.
    kinds = {
        kind: jsonschema.Draft202012Validator({"$ref": "#/$defs/" + kind, "$defs": schema["$defs"]})
        for kind in ("report", "summary", "record")
    }
    failed = False
    for name in sys.argv[2:]:
        try:
            with open(name, encoding="utf-8") as f:
                document = json.load(f)
        except (OSError, ValueError) as error:
            print(f"{name}: not JSON: {error}")
            failed = True
            continue
        kind = "record" if "recordVersion" in document else "summary" if "files" in document else "report"
        error = jsonschema.exceptions.best_match(kinds[kind].iter_errors(document))
        if error is None:
            error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if error is not None:
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{name}: {where}: {error.message}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
