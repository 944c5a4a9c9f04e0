#!/usr/bin/python3
"""The table that ends make test: each part of the suite (a build's unit,
end-to-end and install tests, the browser's, the lint), its tests, how many
failed, its longest test and the seconds its tests took together, so that a
change in where the suite's time goes shows in every run.

Usage: suite_table.py TESTS-JSON JUNIT-XML
(TESTS-JSON from `ctest --show-only=json-v1`, JUNIT-XML from `ctest
--output-junit` of the same run)
"""
import json
import sys
import xml.etree.ElementTree as ElementTree

BUILDS = ("release", "sanitize")


def part_of(labels):
    build = next((label for label in labels if label in BUILDS), None)
    kinds = [label for label in labels if label not in BUILDS]
    kind = kinds[0] if kinds else "other"
    return f"{build} {kind}" if build else kind


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        tests = json.load(f)["tests"]
    labels = {}
    for test in tests:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels[test["name"]] = props.get("LABELS", [])
    parts = {}
    for case in ElementTree.parse(sys.argv[2]).getroot().iter("testcase"):
        name = case.get("name")
        if name not in labels:
            continue
        seconds = float(case.get("time") or 0)
        failed = case.get("status") not in ("run", "passed", None) or \
            case.find("failure") is not None or case.find("error") is not None
        part = parts.setdefault(part_of(labels[name]), {"tests": 0, "failed": 0, "sum": 0.0, "max": (0.0, "")})
        part["tests"] += 1
        part["failed"] += int(failed)
        part["sum"] += seconds
        part["max"] = max(part["max"], (seconds, name))
    width = max([len(p) for p in parts] + [4])
    print(f"{'part':<{width}}  tests  failed  test-seconds  longest")
    for name, p in sorted(parts.items(), key=lambda item: -item[1]["sum"]):
        print(f"{name:<{width}}  {p['tests']:>5}  {p['failed']:>6}  {p['sum']:>12.1f}  "
              f"{p['max'][0]:.1f} s {p['max'][1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
