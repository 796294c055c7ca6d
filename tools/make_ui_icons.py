#!/usr/bin/env python3
"""Draws the UI's sprites into content/textures/ui/.

Settings panel: switch_on/switch_off, a pill with a round knob, teal with the knob right for on,
slate with the knob left for off; pill and knob, white shapes that images tint (the sliding
switch's track and knob); coin, a gold coin with a rim.
HUD and result screens: panel, a white rounded square that images tint and draw nine-sliced
(plates, cards; corners 36 px, slice border 40); button, the same with a darker lip along its
bottom edge (slice border 40, 40, 40, 50); circle, a white disc for the level badges; disc, the
shot icon, the thrown gold disc side on in flight with speed streaks behind it, outlined in
ink so it reads on any scenery (and not as the coin); sound_on/sound_off and
haptic_on/haptic_off, the main menu's round-cornered switches (a speaker and a phone, white on
teal when on, crossed out on slate when off); settings, the main menu's settings button, a white
gear on orange, the colour of the panel it opens.
Colours are the palette's (content/README.md). Pure Python (zlib + struct), 4x4 supersampled
edges, so it runs on a bare machine; the files are committed, and `--check` proves they still
match this script:
    python3 tools/make_ui_icons.py            # (re)write the sprites
    python3 tools/make_ui_icons.py --check    # exit 1 if a committed sprite differs
"""
import argparse
import math
import os
import struct
import sys
import zlib

W, H, SS = 160, 80, 4
ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "ui")

# The palette (content/README.md), as 8-bit RGB.
INK = (23, 28, 51)
GOLD = (255, 204, 56)
GOLD_DARK = (214, 150, 30)
GOLD_LIGHT = (255, 232, 150)
ORANGE = (255, 148, 41)
TEAL = (38, 186, 150)
SLATE = (74, 84, 108)
WHITE = (255, 255, 255)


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
    track = TEAL if on else SLATE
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


def layers(width, height, stack):
    """Paints (inside, colour) layers bottom to top, each with its own antialiased coverage."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            r = g = b = 0.0
            alpha = 0.0
            for inside, colour in stack:
                a = coverage(x, y, inside)
                if a == 0:
                    continue
                out = a + alpha * (1 - a)
                r = (colour[0] * a + r * alpha * (1 - a)) / out
                g = (colour[1] * a + g * alpha * (1 - a)) / out
                b = (colour[2] * a + b * alpha * (1 - a)) / out
                alpha = out
            row += bytes([int(r + 0.5), int(g + 0.5), int(b + 0.5), int(255 * alpha + 0.5)])
        rows.append(bytes(row))
    return b"".join(rows)


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2

    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def segment(ax, ay, bx, by, width):
    """A stroke from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= (width / 2) ** 2

    return inside


def convex(points):
    """Inside a convex polygon given clockwise on screen (y down)."""
    def inside(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True

    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape_, hole):
    return lambda x, y: shape_(x, y) and not hole(x, y)


def darker(colour, k=0.78):
    return tuple(int(c * k) for c in colour)


def panel():
    return shape(96, 96, rounded(0, 0, 96, 96, 36), lambda x, y: WHITE)


def button():
    # White face over a lip of 78 % grey along the bottom: tinted, the lip is the face's shade.
    lip = darker(WHITE)
    return layers(96, 96, [(rounded(0, 0, 96, 96, 36), lip), (rounded(0, 0, 96, 86, 36), WHITE)])


def circle():
    return shape(128, 128, ellipse(64, 64, 63, 63), lambda x, y: WHITE)


def rotated(shape_, cx, cy, degrees):
    """The shape turned by `degrees` (clockwise on screen) about (cx, cy)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        return shape_(cx + dx * c + dy * s, cy - dx * s + dy * c)

    return inside


def disc():
    return layers(96, 96, disc_layers())


def disc_layers():
    """The shot icon's (inside, colour) layers on its 96 x 96 grid (the web app's icons too)."""
    # The thrown disc side on, in flight: a domed top over a flat rim, tilted up into its flight,
    # with speed streaks trailing behind it. Side on and streaked, it cannot pass for the coin
    # (a flat round face), which is what the shot counter's icon was mistaken for.
    cx, cy, tilt = 58, 50, -14
    dome = minus(ellipse(cx, cy + 2, 30, 20), convex([(0, cy + 2), (96, cy + 2), (96, 96), (0, 96)]))
    rim = ellipse(cx, cy + 3, 34, 7)
    body = rotated(union(dome, rim), cx, cy, tilt)
    upper = convex([(0, cy + 3), (0, 0), (96, 0), (96, cy + 3)])
    outline = rotated(union(lambda x, y: ellipse(cx, cy + 2, 35, 25)(x, y) and upper(x, y),
                            ellipse(cx, cy + 3, 39, 11)), cx, cy, tilt)
    shine = rotated(minus(ellipse(cx - 6, cy - 8, 14, 6), ellipse(cx - 4, cy - 5, 14, 6)),
                    cx, cy, tilt)
    band = rotated(minus(rim, ellipse(cx, cy + 1, 34, 6)), cx, cy, tilt)
    streaks = union(segment(6, 38, 20, 36, 6), segment(4, 54, 22, 52, 6), segment(10, 70, 22, 68, 6))
    return [(streaks, GOLD_LIGHT), (outline, INK), (body, GOLD), (band, GOLD_DARK),
            (shine, GOLD_LIGHT)]


def switch_button(colour, glyph):
    # A rounded square with a lip, the glyph in white on the face.
    size = 200
    face = rounded(0, 0, size, size - 14, 44)
    return layers(size, size, [(rounded(0, 0, size, size, 44), darker(colour)), (face, colour),
                               (glyph, WHITE)])


def speaker():
    body = rounded(46, 76, 80, 116, 6)
    cone = convex([(74, 78), (106, 50), (106, 142), (74, 114)])
    return union(body, cone)


def waves():
    def arc(r0, r1):
        def inside(x, y):
            d2 = (x - 104) ** 2 + (y - 96) ** 2
            return r0 * r0 <= d2 <= r1 * r1 and x - 104 > abs(y - 96) * 0.9

        return inside

    return union(arc(24, 34), arc(46, 56))


def cross():
    return union(segment(124, 76, 160, 116, 13), segment(124, 116, 160, 76, 13))


def phone():
    frame = minus(rounded(70, 42, 130, 146, 14), rounded(80, 54, 120, 128, 4))
    return union(frame, ellipse(100, 136, 5, 5))


def buzz():
    return union(segment(52, 74, 52, 114, 10), segment(34, 84, 34, 104, 10),
                 segment(148, 74, 148, 114, 10), segment(166, 84, 166, 104, 10))


def gear():
    # Eight square teeth round a wheel with a hole, centred on the button's face.
    cx, cy = 100, 93

    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r <= 15 or r > 54:
            return False
        if r <= 40:
            return True
        angle = math.atan2(dy, dx) % (math.pi / 4) - math.pi / 8
        return abs(r * math.sin(angle)) <= 10

    return inside


def slash():
    return segment(44, 40, 156, 148, 14)


def png(pixels, width, height):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def outputs():
    files = {}
    for on in (True, False):
        files["switch_%s.png" % ("on" if on else "off")] = png(draw(on), W, H)
    white = lambda x, y: WHITE
    files["pill.png"] = png(shape(W, H, pill, white), W, H)
    r = 32
    files["knob.png"] = png(
        shape(64, 64, lambda x, y: (x - r) ** 2 + (y - r) ** 2 <= (r - 1) ** 2, white), 64, 64)

    def coin(x, y):
        d = ((x - r) ** 2 + (y - r) ** 2) ** 0.5
        return GOLD if d > r - 9 or d < r - 14 else GOLD_DARK

    files["coin.png"] = png(
        shape(64, 64, lambda x, y: (x - r) ** 2 + (y - r) ** 2 <= (r - 1) ** 2, coin), 64, 64)
    files["panel.png"] = png(panel(), 96, 96)
    files["button.png"] = png(button(), 96, 96)
    files["circle.png"] = png(circle(), 128, 128)
    files["disc.png"] = png(disc(), 96, 96)
    files["sound_on.png"] = png(switch_button(TEAL, union(speaker(), waves())), 200, 200)
    files["sound_off.png"] = png(switch_button(SLATE, union(speaker(), cross())), 200, 200)
    files["haptic_on.png"] = png(switch_button(TEAL, union(phone(), buzz())), 200, 200)
    files["haptic_off.png"] = png(
        switch_button(SLATE, minus(union(phone(), slash()),
                                   minus(segment(44, 40, 156, 148, 30), slash()))), 200, 200)
    files["settings.png"] = png(switch_button(ORANGE, gear()), 200, 200)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    os.makedirs(ROOT, exist_ok=True)
    stale = []
    for name, data in outputs().items():
        path = os.path.join(ROOT, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date (run tools/make_ui_icons.py):", *stale, sep="\n  ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
