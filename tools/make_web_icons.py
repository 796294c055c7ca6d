#!/usr/bin/env python3
"""Draws the web app's icons and writes its manifest into a built page's folder.

    python3 tools/make_web_icons.py OUT_DIR

OUT_DIR gets icon-192.png and icon-512.png (the shot icon's gold disc on an ink-light badge, on
a rounded ink square), icon-maskable-512.png (the same on a full-bleed ink square, everything
inside the central 80 % circle that every launcher's mask keeps) and manifest.webmanifest
(name, start URL and scope, fullscreen, portrait, the palette's ink as background and theme).
The art is the game's own: the shot icon's shapes and the UI palette from make_ui_icons.py, so a
change of either shows in the icons at the next ./web.sh. Nothing drawn here is checked in.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ui_icons as ui  # noqa: E402  (the palette and the shot icon's shapes)

INK_LIGHT = (43, 54, 89)  # the palette's "ink light", the next level's badge
ART = 96  # the shot icon's grid
SS = 4  # supersamples per axis on an edge
BADGE = 0.38  # the badge's radius, in icon sizes: inside the maskable safe zone (0.4)
DISC = 0.31  # the radius the disc's art is fitted into
SAFE_ZONE = 0.4


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def art_bounds(stack):
    """The centre and radius of a circle around every painted point of the art (at its cells'
    centres, plus half a cell's diagonal for the edges)."""
    painted = [(x + 0.5, y + 0.5) for y in range(ART) for x in range(ART)
               if any(inside(x + 0.5, y + 0.5) for inside, _ in stack)]
    xs = [p[0] for p in painted]
    ys = [p[1] for p in painted]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    radius = max(math.hypot(x - cx, y - cy) for x, y in painted) + 0.75
    return cx, cy, radius


def coverages(inside, size):
    """How much of each pixel the shape covers: its centre's answer away from the shape's edge,
    a 4 x 4 supersample beside it (so a large icon costs about one test a pixel, not sixteen)."""
    grid = [[bool(inside(x + 0.5, y + 0.5)) for x in range(size)] for y in range(size)]
    edges = set()
    for y in range(size):
        row, below = grid[y], grid[y + 1] if y + 1 < size else None
        for x in range(size):
            here = row[x]
            for nx, ny in ((x + 1, y), (x - 1, y + 1), (x, y + 1), (x + 1, y + 1)):
                if 0 <= nx < size and ny < size and (row if ny == y else below)[nx] != here:
                    edges.add((x, y))
                    edges.add((nx, ny))
    cover = [[1.0 if v else 0.0 for v in row] for row in grid]
    for x, y in edges:
        n = 0
        for sy in range(SS):
            for sx in range(SS):
                n += inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
        cover[y][x] = n / (SS * SS)
    return cover


def paint(size, stack):
    """Paints (inside, colour) layers bottom to top into RGBA rows (PNG filter bytes in front)."""
    colour = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    for inside, rgb in stack:
        cover = coverages(inside, size)
        for y in range(size):
            row = colour[y]
            for x, a in enumerate(cover[y]):
                if a == 0:
                    continue
                if a == 1:
                    row[x] = (rgb[0], rgb[1], rgb[2], 1.0)
                    continue
                r, g, b, alpha = row[x]
                out = a + alpha * (1 - a)
                row[x] = ((rgb[0] * a + r * alpha * (1 - a)) / out,
                          (rgb[1] * a + g * alpha * (1 - a)) / out,
                          (rgb[2] * a + b * alpha * (1 - a)) / out, out)
    rows = bytearray()
    for row in colour:
        rows.append(0)
        for r, g, b, a in row:
            rows += bytes([int(r + 0.5), int(g + 0.5), int(b + 0.5), int(255 * a + 0.5)])
    return bytes(rows)


def icon(size, maskable):
    """The layers of one icon, in its own pixels."""
    disc = ui.disc_layers()
    cx, cy, radius = art_bounds(disc)
    k = radius / (DISC * size)  # icon pixels to art cells
    centre = size / 2
    limit = (DISC * size + 1) ** 2

    def placed(inside):
        def at(x, y):
            dx, dy = x - centre, y - centre
            return dx * dx + dy * dy <= limit and inside(cx + dx * k, cy + dy * k)

        return at

    if maskable:
        ground = lambda x, y: True  # noqa: E731  (full bleed: the launcher's mask cuts it)
    else:
        ground = ui.rounded(0, 0, size, size, 0.22 * size)
    badge = ui.ellipse(centre, centre, BADGE * size, BADGE * size)
    return [(ground, ui.INK), (badge, INK_LIGHT)] + [(placed(s), c) for s, c in disc]


def check_safe_zone(size, stack):
    """Every layer above the ground keeps inside the central circle a maskable icon may show."""
    centre, reach = size / 2, SAFE_ZONE * size
    for inside, _ in stack[1:]:
        for y in range(size):
            for x in range(size):
                px, py = x + 0.5, y + 0.5
                if math.hypot(px - centre, py - centre) > reach and inside(px, py):
                    raise SystemExit("make_web_icons.py: the maskable icon's art reaches "
                                     "outside its safe zone at (%d, %d)" % (x, y))


def manifest():
    return {
        "id": "./",
        "name": "Curveshot",
        "short_name": "Curveshot",
        "description": "Bend a disc around the walls with one finger.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": hex_colour(ui.INK),
        "theme_color": hex_colour(ui.INK),
        "categories": ["games"],
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png",
             "purpose": "maskable"},
        ],
    }


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print("usage: make_web_icons.py OUT_DIR (an existing folder)", file=sys.stderr)
        return 2
    out = sys.argv[1]
    for name, size, maskable in (("icon-192.png", 192, False), ("icon-512.png", 512, False),
                                 ("icon-maskable-512.png", 512, True)):
        stack = icon(size, maskable)
        if maskable:
            check_safe_zone(size, stack)
        with open(os.path.join(out, name), "wb") as f:
            f.write(ui.png(paint(size, stack), size, size))
    with open(os.path.join(out, "manifest.webmanifest"), "w") as f:
        json.dump(manifest(), f, indent=2)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
