#!/usr/bin/env python3
"""The content as the browser build packs it: the same files, smaller to download.

    scripts/web-content.py CONTENT OUT [--add SRC=DEST ...] [--ogg-quality Q]

Copies the content folder CONTENT into OUT (which must not exist yet), and on the way
  - writes every .json file without the whitespace between its tokens (strings, numbers and
    the order of keys are kept byte for byte, so the game reads exactly what it reads on the
    desktop, and a loader's error still names the same file);
  - encodes every .wav sound as an Ogg Vorbis file of the same name (oggenc, from Debian's
    vorbis-tools); the game's audio looks for <name>.wav first and then <name>.ogg, and the
    content names sounds without their extension, so no reference changes;
  - leaves out the Markdown notes (README.md and the like), which only people read.
--add SRC=DEST packs one more file (minified the same way) at DEST under OUT, e.g. a
benchmark's level. Prints the folder's size before and after.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import zlib

WHITESPACE = " \t\r\n"


def fail(message):
    print("web-content: " + message, file=sys.stderr)
    sys.exit(1)


def minify_json(text):
    """`text` without the whitespace outside its strings (the tokens themselves unchanged)."""
    out = []
    start = 0  # start of the run of characters being kept
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            i += 1
            while i < n and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
            i += 1
        elif c in WHITESPACE:
            out.append(text[start:i])
            while i < n and text[i] in WHITESPACE:
                i += 1
            start = i
        else:
            i += 1
    out.append(text[start:])
    return "".join(out)


def copy_json(src, dest):
    with open(src, encoding="utf-8") as f:
        text = f.read()
    try:
        original = json.loads(text)
    except ValueError as error:
        fail("%s: not JSON (%s)" % (src, error))
    small = minify_json(text)
    # The check that nothing but whitespace went: the same document, value for value.
    if json.loads(small) != original:
        fail("%s: minifying changed the document (a bug in web-content.py)" % src)
    with open(dest, "w", encoding="utf-8") as f:
        f.write(small)


def encode_ogg(src, dest, quality):
    # A fixed stream serial (oggenc picks a random one): the same sounds give the same package,
    # so a rebuild without changes does not look like a new version to a cache.
    serial = str(zlib.crc32(os.path.basename(dest).encode()) & 0x7FFFFFFF)
    done = subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", serial, "-o", dest, src],
                          capture_output=True, text=True)
    if done.returncode != 0 or not os.path.isfile(dest):
        fail("%s: oggenc failed: %s" % (src, (done.stderr or done.stdout).strip()[-300:]))


def folder_size(path):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(path) for f in files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("content")
    parser.add_argument("out")
    parser.add_argument("--add", action="append", default=[], metavar="SRC=DEST")
    # Vorbis quality 4: about 46 kbit/s for the game's 22 kHz mono clips, where the lower
    # settings start to blur the noise bursts the hits and whooshes are made of.
    parser.add_argument("--ogg-quality", type=float, default=4)
    args = parser.parse_args()
    if not os.path.isdir(args.content):
        fail("%s: no content folder there" % args.content)
    if os.path.exists(args.out):
        fail("%s: already exists (the packed content goes into a fresh folder)" % args.out)
    if not shutil.which("oggenc"):
        fail("oggenc missing (scripts/install-deps.sh scripts/packages-web.txt installs "
             "vorbis-tools)")

    sounds = []
    for folder, dirs, files in os.walk(args.content):
        dirs.sort()
        rel = os.path.relpath(folder, args.content)
        target = os.path.normpath(os.path.join(args.out, rel))
        os.makedirs(target, exist_ok=True)
        for name in sorted(files):
            src = os.path.join(folder, name)
            stem, ext = os.path.splitext(name)
            if ext == ".md":
                continue
            if ext == ".json":
                copy_json(src, os.path.join(target, name))
            elif ext == ".wav":
                sounds.append((src, os.path.join(target, stem + ".ogg")))
            else:
                shutil.copyfile(src, os.path.join(target, name))
    for pair in args.add:
        src, sep, dest = pair.partition("=")
        if not sep or not dest or os.path.isabs(dest) or ".." in dest.split("/"):
            fail("--add %s: want SRC=DEST with DEST a path under the packed folder" % pair)
        if not os.path.isfile(src):
            fail("--add %s: %s is not a file" % (pair, src))
        target = os.path.join(args.out, dest)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if src.endswith(".json"):
            copy_json(src, target)
        else:
            shutil.copyfile(src, target)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for job in [pool.submit(encode_ogg, s, d, args.ogg_quality) for s, d in sounds]:
            job.result()

    before, after = folder_size(args.content), folder_size(args.out)
    print("web-content: %s %.1f MB -> %s %.1f MB (%d sounds as Ogg Vorbis)"
          % (args.content, before / 1e6, args.out, after / 1e6, len(sounds)), file=sys.stderr)


if __name__ == "__main__":
    main()
