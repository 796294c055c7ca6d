#!/usr/bin/env python3
"""Writes the service worker of a built page, with the build's file list and hash in it.

    python3 tools/make_web_worker.py TEMPLATE SITE_DIR

Reads TEMPLATE (app/web/sw.js), lists every file under SITE_DIR except the worker itself and
precompressed copies (*.gz, *.br: the server's business, the browser never asks for them by
name), and writes SITE_DIR/sw.js with its `const BUILD = ...;` line replaced by the list (each
file with its SHA-256, which the worker checks as it caches) and the build's hash (of all of
them). The hash names the worker's cache, so any changed file makes a new worker and a new cache.
Run it last, once every other file of the build is in place.
"""
import hashlib
import json
import os
import re
import sys

WORKER = "sw.js"
SKIPPED = (".gz", ".br")
MARKER = re.compile(r"^const BUILD = .*;$", re.MULTILINE)


def build_files(site):
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path == WORKER or path.endswith(SKIPPED):
                continue
            with open(os.path.join(site, path), "rb") as f:
                files.append({"path": path, "sha256": hashlib.sha256(f.read()).hexdigest()})
    files.sort(key=lambda f: f["path"])
    return files


def build_hash(files):
    whole = hashlib.sha256()
    for f in files:
        whole.update(("%s %s\n" % (f["path"], f["sha256"])).encode())
    return whole.hexdigest()[:16]


def main():
    if len(sys.argv) != 3:
        print("usage: make_web_worker.py TEMPLATE SITE_DIR", file=sys.stderr)
        return 2
    template, site = sys.argv[1:]
    try:
        with open(template) as f:
            text = f.read()
    except OSError as error:
        print("make_web_worker.py: %s: %s" % (template, error.strerror), file=sys.stderr)
        return 1
    if len(MARKER.findall(text)) != 1:
        print("make_web_worker.py: %s: needs exactly one line 'const BUILD = ...;' to fill in"
              % template, file=sys.stderr)
        return 1
    files = build_files(site)
    if not any(f["path"] == "index.html" for f in files):
        print("make_web_worker.py: %s: no index.html, not a built page" % site, file=sys.stderr)
        return 1
    build = json.dumps({"hash": build_hash(files), "files": files}, separators=(",", ":"))
    with open(os.path.join(site, WORKER), "w") as f:
        f.write(MARKER.sub(lambda _: "const BUILD = %s;" % build, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
