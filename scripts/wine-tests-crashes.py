#!/usr/bin/env python3
"""Reads ctest's JUnit report and prints a line for each failed test: its name and why it may run once more
(the process ended abnormally after GoogleTest reported all its tests passed), tab-separated; or "-" and the
name for a failure that stands."""
import re
import sys
import xml.etree.ElementTree as ET

passed = re.compile(r"^\[  PASSED  \] \d+ tests?\.", re.M)
failed = re.compile(r"^\[  FAILED  \]", re.M)

for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
        continue
    name = case.get("name", "")
    out = case.findtext("system-out") or ""
    failure = case.find("failure")
    message = failure.get("message", "") if failure is not None else ""
    if passed.search(out) and not failed.search(out):
        why = f" ({message})" if message else ""
        print(f"{name}\tthe test process ended abnormally{why} after GoogleTest reported its tests passed")
    else:
        print(f"-\t{name}")
