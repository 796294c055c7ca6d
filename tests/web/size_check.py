#!/usr/bin/env python3
"""The browser build's download against its budget: what a first visit transfers, compressed.

    size_check.py --site build/web [--budget-mb 3.0] [--report]

A first visit fetches every file of the site once (the page, the program, the content package,
and whatever the page links: a manifest, icons, a service worker); the precompressed copies
(.gz, .br) are the same files again and are not counted. Each file counts as a server sends it
gzip'd: its .gz copy beside it (web.sh writes one, gzip -9) or, without one, gzip -9 of the file.
Prints each file's raw, gzip'd and brotli'd size and the totals. Fails (exit 1) when the gzip'd
total passes the budget, or when a precompressed copy is not the file it sits beside (a server
would send stale bytes). --report prints without failing on the budget (web.sh's summary).
Exits 77 (skipped) when the site has not been built.
"""

import argparse
import gzip
import os
import sys

SKIP = 77
BUDGET_MB = 3.0  # [Units: MB = 10^6 bytes] the first visit, gzip'd
COPIES = (".gz", ".br")


def first_visit_files(site):
    """The site's files (paths relative to it) a first visit fetches, in a stable order."""
    files = []
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(COPIES):
                files.append(os.path.relpath(os.path.join(folder, name), site))
    return files


def brotli_size(path):
    """The .br copy's size, or None when there is none (no brotli tool: not checked further)."""
    return os.path.getsize(path + ".br") if os.path.isfile(path + ".br") else None


def measure(site):
    """[(file, raw, gzip'd, brotli'd or None)] and a list of problems with the copies."""
    rows, problems = [], []
    for rel in first_visit_files(site):
        path = os.path.join(site, rel)
        with open(path, "rb") as f:
            raw = f.read()
        if os.path.isfile(path + ".gz"):
            with open(path + ".gz", "rb") as f:
                packed = f.read()
            try:
                if gzip.decompress(packed) != raw:
                    problems.append("%s.gz: does not hold %s's bytes (rebuild: ./web.sh "
                                    "--no-serve)" % (path, rel))
            except (OSError, EOFError) as error:
                problems.append("%s.gz: not a gzip file (%s)" % (path, error))
            gz = len(packed)
        else:
            gz = len(gzip.compress(raw, 9, mtime=0))
        rows.append((rel, len(raw), gz, brotli_size(path)))
    return rows, problems


def report(rows, budget):
    width = max([len(r[0]) for r in rows] + [10])
    print("%-*s %12s %12s %12s" % (width, "file", "bytes", "gzip'd", "brotli'd"))
    for rel, raw, gz, br in rows:
        print("%-*s %12d %12d %12s" % (width, rel, raw, gz, "-" if br is None else br))
    raw = sum(r[1] for r in rows)
    gz = sum(r[2] for r in rows)
    line = "first visit: %.2f MB, %.2f MB gzip'd" % (raw / 1e6, gz / 1e6)
    if all(r[3] is not None for r in rows):
        line += ", %.2f MB brotli'd" % (sum(r[3] for r in rows) / 1e6)
    print(line + " (budget %.1f MB gzip'd)" % budget)
    return gz


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the built page (build/web)")
    parser.add_argument("--budget-mb", type=float, default=BUDGET_MB)
    parser.add_argument("--report", action="store_true", help="print only; never fail on size")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print("skipped: %s has no browser build (run ./web.sh --no-serve)" % args.site)
        return SKIP
    rows, problems = measure(args.site)
    gz = report(rows, args.budget_mb)
    for p in problems:
        print("size_check: " + p, file=sys.stderr)
    if args.report:
        return 0
    if gz > args.budget_mb * 1e6:
        print("size_check: %s: a first visit transfers %.2f MB gzip'd, over the %.1f MB budget"
              % (args.site, gz / 1e6, args.budget_mb), file=sys.stderr)
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
