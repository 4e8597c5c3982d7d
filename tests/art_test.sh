#!/usr/bin/env bash
# Renders the interface art and checks what came out: every file is a PNG
# of its size, the plates are light and neutral so a tint gives their
# colour, the icons are white, the frame is open in the middle and the
# victory picture stands on nothing. Exits non-zero if any check fails.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The build's own art (beside its program), else the tool's default folder.
gen=${SURATI:+$(dirname "$SURATI")/assets}
gen=${gen:-$root/assets/generated}

# shellcheck source=lib/check.sh
source "$root/tests/lib/check.sh"

log=$(mktemp)
trap 'rm -f "$log" "$log.out"' EXIT
if "$root/tools/make-art" --out "$gen" >"$log.out" 2>"$log"; then
  problems=$([[ -s $log.out ]] && echo "make-art wrote to stdout: $(head -c 200 "$log.out")")
else
  problems="make-art failed: $(tail -n 5 "$log")"
fi
check "make-art renders, quiet on stdout" "$problems"

# file, width, height, then what to look at: 'plate X Y' (a light neutral
# grey there), 'clear X Y' (transparent there), 'solid X Y' (opaque there),
# 'white' (every opaque pixel white), 'blue X Y' (blue over red there).
problems=$(GEN=$gen python3 - <<'PY'
import os, struct, zlib

gen = os.environ["GEN"]
expect = [
    ("Sprites/mainfon.png", 1080, 1920, [("solid", 0, 0), ("blue", 540, 40), ("blue", 1079, 10)]),
    ("Sprites/bgfon.png", 1080, 1920, [("solid", 0, 0), ("blue", 540, 40), ("blue", 5, 300)]),
    ("Sprites/victory.png", 720, 720, [("clear", 0, 0), ("clear", 719, 0), ("solid", 360, 240)]),
    ("ui/button.png", 1200, 360, [("plate", 600, 200), ("clear", 0, 0)]),
    ("ui/panel.png", 920, 1100, [("plate", 460, 300), ("clear", 0, 0)]),
    ("ui/tile.png", 260, 260, [("plate", 130, 130), ("clear", 0, 0)]),
    ("ui/slot.png", 150, 150, [("plate", 75, 75)]),
    ("ui/cell.png", 320, 320, [("plate", 60, 160), ("solid", 0, 0), ("solid", 319, 319)]),
    ("ui/frame.png", 880, 880, [("clear", 440, 440), ("clear", 41, 41), ("plate", 20, 440)]),
    ("ui/banner.png", 1080, 470, [("plate", 540, 235), ("clear", 0, 0)]),
    ("ui/ribbon.png", 1280, 480, [("plate", 640, 200), ("clear", 640, 10), ("clear", 0, 0)]),
    ("ui/diamond.png", 256, 256, [("blue", 128, 140), ("clear", 4, 250)]),
    ("ui/eye.png", 256, 256, [("white",), ("solid", 128, 128), ("clear", 2, 2)]),
    ("ui/sound-on.png", 256, 256, [("white",), ("solid", 60, 128), ("clear", 250, 250)]),
    ("ui/sound-off.png", 256, 256, [("white",), ("solid", 60, 128), ("clear", 250, 250)]),
]

def rows(path):
    """Width, height, bytes per pixel and the rows of an 8-bit RGB(A) PNG, decoded as far as asked."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    w, h, depth, ctype = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or ctype not in (2, 6):
        raise ValueError(f"bit depth {depth}, colour type {ctype}: not 8-bit RGB or RGBA")
    bpp = 4 if ctype == 6 else 3
    idat, i = b"", 8
    while i < len(data):
        n, kind = struct.unpack(">I4s", data[i:i + 8])
        if kind == b"IDAT":
            idat += data[i + 8:i + 8 + n]
        i += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
    def gen_rows():
        prev = bytearray(stride)
        for y in range(h):
            f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b, c = prev[x], prev[x - bpp] if x >= bpp else 0
                if f == 1: line[x] = (line[x] + a) & 255
                elif f == 2: line[x] = (line[x] + b) & 255
                elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
                elif f == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            yield line
            prev = line
    return w, h, bpp, gen_rows()

for name, ew, eh, looks in expect:
    path = os.path.join(gen, name)
    if not os.path.isfile(path):
        print(f"{name}: missing"); continue
    try:
        w, h, bpp, it = rows(path)
    except (ValueError, zlib.error, struct.error) as e:
        print(f"{name}: {e}"); continue
    if (w, h) != (ew, eh):
        print(f"{name}: {w}x{h}, expected {ew}x{eh}"); continue
    whole = any(l[0] == "white" for l in looks)
    last = h - 1 if whole else max(l[2] for l in looks)
    got = []
    for y, line in enumerate(it):
        got.append(line)
        if y >= last: break
    px = lambda x, y: tuple(got[y][bpp * x:bpp * x + bpp]) + ((255,) if bpp == 3 else ())
    for look in looks:
        if look[0] == "white":
            bad = sum(1 for line in got for x in range(0, len(line), bpp)
                      if (bpp == 3 or line[x + 3] > 128) and min(line[x:x + 3]) < 235)
            if bad: print(f"{name}: {bad} opaque pixels that are not white")
            continue
        kind, x, y = look
        r, g, b, a = px(x, y)
        ok = {"plate": a == 255 and min(r, g, b) >= 180 and max(r, g, b) - min(r, g, b) <= 12,
              "clear": a == 0, "solid": a == 255, "blue": a == 255 and b > r + 60}[kind]
        if not ok: print(f"{name}: at {x},{y} rgba {r},{g},{b},{a} is not {kind}")
PY
)
check "every picture is a PNG of its size and looks as it should" "$problems"

problems=$(
  "$root/tools/make-art" --out "$gen" 2>"$log" || echo "second run failed"
  [[ -s $log ]] && echo "second run did work: $(head -c 200 "$log")"
)
check "a second make-art run does nothing" "$problems"

problems=$(
  touch "$root/assets/art/tile.svg"
  "$root/tools/make-art" --out "$gen" 2>"$log" || echo "run after a change failed"
  grep -q 'rendering 1 drawings' "$log" || echo "after touching tile.svg: $(head -c 200 "$log")"
  [[ $gen/ui/tile.png -nt $root/assets/art/tile.svg ]] || echo "tile.png was not redone"
)
check "a changed drawing is rendered again, alone" "$problems"

echo "art: $passed passed, $failed failed"
((failed == 0))
