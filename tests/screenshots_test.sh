#!/usr/bin/env bash
# tools/make-screenshots draws the README's and the software centres'
# screenshot from the game: a 1080 x 1920 PNG of level 1's board, the same
# bytes on a second run (so the committed file changes only with the game).
set -uo pipefail
bin=${SURATI:?the program to test}
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
size() { python3 -c 'import struct, sys; h = open(sys.argv[1], "rb").read(24); print("%dx%d" % struct.unpack(">II", h[16:24]) if h[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"; }

problems=""
"$src/tools/make-screenshots" --binary "$bin" --out "$tmp/a" 2>"$tmp/err" || problems="failed: $(cat "$tmp/err")"$'\n'
"$src/tools/make-screenshots" --binary "$bin" --out "$tmp/b" 2>>"$tmp/err" || problems+="failed again: $(cat "$tmp/err")"$'\n'
[[ -f $tmp/a/board.png && $(size "$tmp/a/board.png") == 1080x1920 ]] || problems+="board.png: $(size "$tmp/a/board.png" 2>&1)"$'\n'
cmp -s "$tmp/a/board.png" "$tmp/b/board.png" || problems+="two runs drew different pictures"
check "make-screenshots draws board.png at the canvas's size, the same each time" "$problems"
check "docs/screenshots/board.png is such a picture" \
  "$([[ $(size "$src/docs/screenshots/board.png") == 1080x1920 ]] || size "$src/docs/screenshots/board.png")"

echo "$passed passed, $failed failed"
((failed == 0))
