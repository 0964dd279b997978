#!/usr/bin/env python3
"""How far the figures of several runs of the benchmark lie apart, line by line.

    bench/run.py ... > run-1.txt; bench/run.py ... > run-2.txt; bench/run.py ... > run-3.txt
    /usr/bin/python3 bench/spread.py run-1.txt run-2.txt run-3.txt

For every line and interpreter it prints the spread of our figure, the peer's and the ratio:
(largest - smallest) / smallest, in per cent; the line ends in "over 2 %" when one of them is.
Exit status 1 when some line spreads over 2 % or is missing from a run."""
import collections
import re
import sys

LIMIT = 2.0
FIGURE = r"(\d+(?:,\d{3})*(?:\.\d+)?)(?: ms| µs| KiB)?"
PART = re.compile(r"(\d+\.\d+) ours %s(?:, Python %s, ratio ([\d.]+)x)?" % (FIGURE, FIGURE))


def figures(path):
    """{label: {interpreter: (ours, peer, ratio)}} of one run's output."""
    found = {}
    for line in open(path, encoding="utf-8"):
        label, sep, rest = line.partition(": ")
        if not sep or label == "figures":
            continue
        parts = {m.group(1): tuple(float(v.replace(",", "")) if v else None for v in m.groups()[1:])
                 for m in PART.finditer(rest.split(" (")[0])}
        if parts:
            found[label] = parts
    return found


def spread(values):
    values = [v for v in values if v is not None]
    if len(values) < 2:
        return None
    low = min(values)
    return (max(values) - low) / low * 100 if low else float("inf")


def main(paths):
    runs = [figures(p) for p in paths]
    labels = list(collections.OrderedDict.fromkeys(label for run in runs for label in run))
    bad = False
    for label in labels:
        if any(label not in run for run in runs):
            print("%s: missing in a run" % label)
            bad = True
            continue
        parts, worst = [], 0.0
        for name in runs[0][label]:
            spreads = [spread([run[label][name][i] for run in runs]) for i in range(3)]
            worst = max([worst] + [s for s in spreads if s is not None])
            parts.append("%s %s" % (name, ", ".join("%s %.2f %%" % (what, s) for what, s in
                                                    zip(("ours", "Python", "ratio"), spreads) if s is not None)))
        over = worst > LIMIT
        bad = bad or over
        print("%s: %s%s" % (label, "; ".join(parts), " (over 2 %)" if over else ""))
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
