#!/usr/bin/env python3
"""scripts/web-content.py on a small content folder: what the browser build packs.

Exits 77 (skipped) without oggenc (Debian's vorbis-tools, scripts/packages-web.txt).
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "web-content.py")
SKIP = 77

# Whitespace inside strings (escaped quotes too) is content; between tokens it is not.
TRICKY = """{
  "name": "a  \\"quoted\\"\\tname ",
  "list": [ 1.50, -2e-3 , true, null ],
  "nested": { "empty": {}, "path": "levels/level_01.json" }
}
"""


def write_wav(path, seconds=0.2, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", (i * 37) % 2000 - 1000)
                               for i in range(int(seconds * rate))))


class WebContentTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.content = os.path.join(self.dir, "content")
        os.makedirs(os.path.join(self.content, "sounds", "music"))
        with open(os.path.join(self.content, "scene.json"), "w") as f:
            f.write(TRICKY)
        with open(os.path.join(self.content, "README.md"), "w") as f:
            f.write("# notes\n")
        with open(os.path.join(self.content, "font.ttf"), "wb") as f:
            f.write(bytes(range(256)))
        write_wav(os.path.join(self.content, "sounds", "hit.wav"))
        write_wav(os.path.join(self.content, "sounds", "music", "loop.wav"), 1.0)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def pack(self, *extra):
        out = os.path.join(self.dir, "out")
        shutil.rmtree(out, ignore_errors=True)
        done = subprocess.run([sys.executable, SCRIPT, self.content, out] + list(extra),
                              capture_output=True, text=True)
        return done, out

    def test_packs_minified_json_ogg_sounds_and_no_notes(self):
        done, out = self.pack()
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(out, "scene.json")) as f:
            packed = f.read()
        self.assertEqual(json.loads(packed), json.loads(TRICKY))
        # The tokens unchanged, byte for byte (1.50 stays 1.50), and nothing between them.
        self.assertEqual(packed, '{"name":"a  \\"quoted\\"\\tname ","list":[1.50,-2e-3,true,null],'
                                 '"nested":{"empty":{},"path":"levels/level_01.json"}}')
        for name in ("sounds/hit", "sounds/music/loop"):
            self.assertFalse(os.path.exists(os.path.join(out, name + ".wav")))
            with open(os.path.join(out, name + ".ogg"), "rb") as f:
                self.assertEqual(f.read(4), b"OggS", name)
        self.assertFalse(os.path.exists(os.path.join(out, "README.md")))
        with open(os.path.join(out, "font.ttf"), "rb") as f:
            self.assertEqual(f.read(), bytes(range(256)))
        # The same input packs to the same bytes (a cache keyed on the build sees no change).
        with open(os.path.join(out, "sounds", "hit.ogg"), "rb") as f:
            first = f.read()
        _, again = self.pack()
        with open(os.path.join(again, "sounds", "hit.ogg"), "rb") as f:
            self.assertEqual(f.read(), first)

    def test_adds_a_file_under_the_packed_folder(self):
        extra = os.path.join(self.dir, "busy.json")
        with open(extra, "w") as f:
            f.write('{ "a" : [ 1, 2 ] }\n')
        done, out = self.pack("--add", extra + "=levels_test/busy.json")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(out, "levels_test", "busy.json")) as f:
            self.assertEqual(f.read(), '{"a":[1,2]}')

    def test_refusals_name_the_file(self):
        def broken_json():
            with open(os.path.join(self.content, "bad.json"), "w") as f:
                f.write('{"a": 1,,}')

        cases = [
            (broken_json, [], "bad.json: not JSON"),
            (lambda: None, ["--add", "/nowhere.json=x.json"], "/nowhere.json is not a file"),
            (lambda: None, ["--add", "%s=../x.json" % SCRIPT], "a path under the packed folder"),
        ]
        for prepare, extra, message in cases:
            with self.subTest(message=message):
                prepare()
                done, _ = self.pack(*extra)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)
                bad = os.path.join(self.content, "bad.json")
                if os.path.exists(bad):
                    os.remove(bad)


if __name__ == "__main__":
    if not shutil.which("oggenc"):
        print("skipped: oggenc missing (scripts/install-deps.sh scripts/packages-web.txt)")
        sys.exit(SKIP)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
