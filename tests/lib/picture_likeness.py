#!/usr/bin/env python3
"""Which level pictures look alike.

    picture_likeness.py TEAMS_DIR LEVELS [--limit 10.5] [--apart I,J ...] [--closest N]

A player first sees a picture small, under a few opened cells, so two
pictures are alike when their rough layouts are: each picture is shrunk to
16 x 16, once as its grey tones laid on the blue behind a picture and once
as its silhouette (alpha). The distance of two pictures is the mean of the
two mean absolute differences, in 8-bit levels (0 alike, 255 opposite).
Prints one line for each pair nearer than --limit and exits 1 if any is;
--closest N prints the N nearest pairs instead, for choosing the limit.

Two levels with the same word (--apart I,J) give the player the same answer
twice, so their pictures must differ more than most: they may be no nearer
than the nearest 5% of all pairs (about 33; the tank's two pictures were
27 apart before one was redrawn).

The limit comes from all 85,905 pairs of the 415 pictures of 2027-01-04,
before the look-alikes were redrawn: the three nearest pairs were the
lab coat and the jacket (5.7), the tiger and the leopard (7.9), the ox and
the water buffalo (10.3); the next, a fork and an awl (10.7), a flatbread
and an omelette (10.8), a spring and a door (11.6), are told apart at a
glance. The median pair lies at about 53. Pictures of one thing under two
words (two balloons, two showers) differ more than that in layout, so this
catches look-alikes, not such pairs: those are judged by eye.
"""

import argparse
import concurrent.futures
import itertools
import os
import subprocess
import sys

SIDE = 16
# The blue the game shows behind a picture.
BACKDROP = (0x3B, 0x4F, 0x9E)


def thumbnail(path):
    """(grey tones over the backdrop, alpha), SIDE * SIDE levels each."""
    raw = subprocess.run(
        ["convert", path, "-resize", f"{SIDE}x{SIDE}!", "-depth", "8", "rgba:-"],
        check=True, capture_output=True).stdout
    if len(raw) != SIDE * SIDE * 4:
        raise ValueError(f"{path}: {len(raw)} bytes, expected {SIDE * SIDE * 4}")
    grey, alpha = [], []
    for k in range(0, len(raw), 4):
        r, g, b, a = raw[k:k + 4]
        t = a / 255
        r, g, b = (c * t + bg * (1 - t) for c, bg in zip((r, g, b), BACKDROP))
        grey.append(0.2126 * r + 0.7152 * g + 0.0722 * b)
        alpha.append(a)
    return grey, alpha


def distance(p, q):
    grey = sum(abs(x - y) for x, y in zip(p[0], q[0])) / len(p[0])
    alpha = sum(abs(x - y) for x, y in zip(p[1], q[1])) / len(p[1])
    return (grey + alpha) / 2


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("teams")
    ap.add_argument("levels", type=int)
    ap.add_argument("--limit", type=float, default=10.5)
    ap.add_argument("--apart", action="append", default=[], metavar="I,J")
    ap.add_argument("--closest", type=int, default=0)
    args = ap.parse_args()

    paths = [os.path.join(args.teams, f"{i}.png") for i in range(args.levels)]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        thumbs = list(pool.map(thumbnail, paths))

    pairs = sorted((distance(thumbs[i], thumbs[j]), i, j)
                   for i, j in itertools.combinations(range(args.levels), 2))
    if args.closest:
        for d, i, j in pairs[:args.closest]:
            print(f"{i} {j} {d:.1f}")
        print(f"median {pairs[len(pairs) // 2][0]:.1f}")
        return 0
    alike = [(d, i, j) for d, i, j in pairs if d < args.limit]
    for d, i, j in alike:
        print(f"levels {i} and {j} look alike: distance {d:.1f}, under {args.limit:g}")
    apart_limit = pairs[len(pairs) // 20][0]
    near = []
    for pair in args.apart:
        i, j = sorted(int(k) for k in pair.split(","))
        d = distance(thumbs[i], thumbs[j])
        if d < apart_limit:
            near.append(pair)
            print(f"levels {i} and {j} share a word and look too near: distance {d:.1f}, "
                  f"under {apart_limit:.1f}, the nearest 5% of all pairs")
    return 1 if alike or near else 0


if __name__ == "__main__":
    sys.exit(main())
