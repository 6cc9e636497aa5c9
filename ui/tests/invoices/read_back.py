"""Reads exported files the way another program would and prints what it got as JSON:
{"<path>": rows of cells (CSV) or the parsed value (JSON)}."""
import csv
import json
import sys

out = {}
for path in sys.argv[1:]:
    if path.endswith(".csv"):
        with open(path, encoding="utf-8-sig", newline="") as f:
            out[path] = [row for row in csv.reader(f)]
    else:
        with open(path, encoding="utf-8") as f:
            out[path] = json.load(f)
json.dump(out, sys.stdout, ensure_ascii=False)
