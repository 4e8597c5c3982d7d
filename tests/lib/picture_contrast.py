#!/usr/bin/env python3
"""How well each level picture's silhouette stands out from what lies behind it.

    picture_contrast.py ROOT TEAMS_DIR LEVELS [--min-share 0.95] [--all]

Behind a picture the player sees the game's background (inside the open
frame) and, around an opened cell, the blue cover cells. Both are rendered
here from the game's own art and colours. The silhouette is the band of
solid pixels (alpha 90% or more) within 4 px of clear ones (alpha 10% or
less): the edge a player reads the shape by. Each of its pixels, blended over
each backdrop colour, must reach 3:1 against that colour, as non-text
graphics must. A picture passes when at least --min-share of its silhouette
does so against every backdrop colour. Prints one line per failing picture
(every picture with --all) and exits 1 if any fails.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

PIXEL = re.compile(r"^\s*(\d+):\s*\(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)")


def histogram(args):
    """Colours and counts of an image made by `convert ARGS`, 8 bits a channel."""
    out = subprocess.run(
        ["convert", *args, "-depth", "8", "-format", "%c", "histogram:info:-"],
        check=True, capture_output=True, text=True).stdout
    colours = []
    for line in out.splitlines():
        m = PIXEL.match(line)
        if m:
            n, r, g, b, a = m.groups()
            colours.append((int(n), float(r), float(g), float(b), 255.0 if a is None else float(a)))
    return colours


def channel(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def extremes(name, colours):
    """The lightest and the darkest colour of a backdrop: whatever clears
    both clears every colour between them that a silhouette could sit on."""
    solid = [(luminance(c[1:4]), c[1:4]) for c in colours if c[4] > 0]
    lo, hi = min(solid), max(solid)
    return [(f"{name}, darkest", lo[1]), (f"{name}, lightest", hi[1])]


def cover_tints(theme_h):
    """The two blues the cover cells take, read from the game's theme."""
    text = open(theme_h, encoding="utf-8").read()
    body = text[text.index("coverCell(int i)"):]
    body = body[:body.index("}")]
    tints = re.findall(r"Color::bytes\((\d+),\s*(\d+),\s*(\d+)\)", body)
    if len(tints) != 2:
        sys.exit(f"picture_contrast: expected two cover colours in {theme_h}, found {len(tints)}")
    return [tuple(int(v) for v in t) for t in tints]


def backdrops(root, tmp):
    art = os.path.join(root, "assets", "art")
    bg = os.path.join(tmp, "bgfon.png")
    subprocess.run(["rsvg-convert", "-w", "1080", "-h", "1920", "-o", bg,
                    os.path.join(art, "bgfon.svg")], check=True)
    # The picture's 800 x 800 well, centred 270 units above the middle of
    # the 1080 x 1920 game screen.
    found = extremes("background behind the picture",
                     histogram([bg, "-crop", "800x800+140+290", "+repage"]))
    cell = os.path.join(tmp, "cell.png")
    subprocess.run(["rsvg-convert", "-w", "320", "-h", "320", "-o", cell,
                    os.path.join(art, "cell.svg")], check=True)
    for r, g, b in cover_tints(os.path.join(root, "src", "app", "Theme.h")):
        found += extremes(f"cover cell ({r},{g},{b})",
                          histogram([cell, "-fill", f"rgb({r},{g},{b})", "-colorize", "100%",
                                     cell, "-compose", "Multiply", "-composite"]))
    return [(name, rgb, luminance(rgb)) for name, rgb in found]


def silhouette(path):
    # Keep the picture's own alpha where the band is, clear it elsewhere.
    return histogram([
        path,
        "(", "-clone", "0", "-alpha", "extract", "-threshold", "89.9%", ")",
        "(", "-clone", "0", "-alpha", "extract", "-negate", "-threshold", "89.9%",
        "-morphology", "Dilate", "Disk:4", ")",
        "(", "-clone", "1,2", "-compose", "Multiply", "-composite", "-alpha", "copy", ")",
        "-delete", "1,2", "-compose", "DstIn", "-composite",
    ])


def score(colours, grounds):
    """Per backdrop colour, the share of the silhouette that reaches 3:1."""
    band = [c for c in colours if c[4] > 0]
    total = sum(c[0] for c in band)
    if total == 0:
        return None
    shares = []
    for name, rgb, lum in grounds:
        good = 0
        for n, r, g, b, a in band:
            t = a / 255.0
            seen = tuple(t * v + (1 - t) * w for v, w in zip((r, g, b), rgb))
            if ratio(luminance(seen), lum) >= 3.0:
                good += n
        shares.append((good / total, name, rgb))
    return shares


def main():
    p = argparse.ArgumentParser()
    p.add_argument("root")
    p.add_argument("teams")
    p.add_argument("levels", type=int)
    p.add_argument("--min-share", type=float, default=0.95)
    p.add_argument("--all", action="store_true")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        grounds = backdrops(a.root, tmp)
    paths = [os.path.join(a.teams, f"{i}.png") for i in range(a.levels)]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        bands = list(pool.map(silhouette, paths))
    failed = 0
    for i, band in enumerate(bands):
        shares = score(band, grounds)
        if shares is None:
            print(f"level {i}: no silhouette (nothing solid next to a clear pixel)")
            failed += 1
            continue
        worst = min(shares)
        bad = worst[0] < a.min_share
        failed += bad
        if bad or a.all:
            print(f"level {i}: {worst[0]:.0%} of the silhouette reaches 3:1 against the "
                  f"{worst[1]} {tuple(round(v) for v in worst[2])}")
    print(f"picture_contrast: {a.levels - failed} of {a.levels} pass", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
