#!/usr/bin/env python3
"""Draws the settings panel's sprites into content/textures/ui/.

switch_on/switch_off: a pill with a round knob, teal with the knob right for on, slate with the
knob left for off. pill and knob: white shapes that images tint (the sliding switch's track and
knob). coin: a gold coin with a rim.
Pure Python (zlib + struct), 4x4 supersampled edges, so it runs on a bare machine:
    python3 tools/make_ui_icons.py
"""
import os
import struct
import zlib

W, H, SS = 160, 80, 4
ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "ui")


def coverage(px, py, inside):
    n = 0
    for sy in range(SS):
        for sx in range(SS):
            if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                n += 1
    return n / (SS * SS)


def pill(x, y):
    r = H / 2
    cx = min(max(x, r), W - r)
    return (x - cx) ** 2 + (y - r) ** 2 <= r * r


def knob(on):
    r = H / 2 - 8
    cx = W - H / 2 if on else H / 2

    def inside(x, y):
        return (x - cx) ** 2 + (y - H / 2) ** 2 <= r * r

    return inside


def draw(on):
    track = (38, 186, 150) if on else (74, 84, 108)
    rows = []
    inside_knob = knob(on)
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            a = coverage(x, y, pill)
            k = coverage(x, y, inside_knob)
            r, g, b = [int(t * (1 - k) + 255 * k) for t in track]
            row += bytes([r, g, b, int(255 * a)])
        rows.append(bytes(row))
    return b"".join(rows)


def shape(width, height, inside, colour_at):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            a = coverage(x, y, inside)
            r, g, b = colour_at(x + 0.5, y + 0.5)
            row += bytes([r, g, b, int(255 * a)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(path, pixels, width=W, height=H):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    for on in (True, False):
        png(os.path.join(ROOT, "switch_%s.png" % ("on" if on else "off")), draw(on))
    white = lambda x, y: (255, 255, 255)
    png(os.path.join(ROOT, "pill.png"), shape(W, H, pill, white))
    r = 32
    png(os.path.join(ROOT, "knob.png"),
        shape(64, 64, lambda x, y: (x - r) ** 2 + (y - r) ** 2 <= (r - 1) ** 2, white), 64, 64)

    def coin(x, y):
        d = ((x - r) ** 2 + (y - r) ** 2) ** 0.5
        return (255, 204, 56) if d > r - 9 or d < r - 14 else (214, 150, 30)

    png(os.path.join(ROOT, "coin.png"),
        shape(64, 64, lambda x, y: (x - r) ** 2 + (y - r) ** 2 <= (r - 1) ** 2, coin), 64, 64)
