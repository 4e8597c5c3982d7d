#!/usr/bin/env bash
# Checks the level-picture mapping against the word list, then builds the
# pictures and checks what came out. Exits non-zero if any check fails.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mapping=$root/assets/pictures.tsv
words=$root/assets/words.txt
# The build's own pictures (beside its program), else the tools' default folder.
out=${SURATI:+$(dirname "$SURATI")/assets}
out=${out:-$root/assets/generated}
teams=$out/Sprites/Teams
levels=415

# shellcheck source=lib/check.sh
source "$root/tests/lib/check.sh"

# The word list: 415 words of 2 to 11 Georgian letters (U+10D0..U+10F0);
# only სკამი and ტანკი occur twice.
problems=$(
  n=$(wc -l <"$words")
  [[ $n -eq $levels ]] || echo "$n lines, expected $levels"
  bad=$(LC_ALL=C.UTF-8 grep -n -v -P '^[\x{10D0}-\x{10F0}]{2,11}$' "$words")
  [[ $? -le 1 ]] || echo "could not read the word list"
  [[ -z $bad ]] || sed 's/^/not 2-11 Georgian letters: line /' <<<"$bad"
  dups=$(sort "$words" | uniq -d | tr '\n' ' ')
  [[ $dups == "სკამი ტანკი " ]] || echo "words occurring twice: '$dups'"
  [[ $(sed -n '196p;387p' "$words" | sort -u) == სკამი ]] || echo "სკამი is not at 195 and 386"
  [[ $(sed -n '278p;408p' "$words" | sort -u) == ტანკი ]] || echo "ტანკი is not at 277 and 407"
)
check "word list" "$problems"

data=$(grep -v '^#' "$mapping")

problems=$(
  awk -F'\t' -v n=$levels '
    NF != 6 { print "line " NR ": " NF " columns"; next }
    $1 != NR - 1 { print "line " NR ": index " $1 ", expected " NR - 1 }
    END { if (NR != n) print NR " data lines, expected " n }
  ' <<<"$data"
)
check "mapping has one line per level, in order" "$problems"

problems=$(
  paste <(cut -f1,2 <<<"$data") "$words" |
    awk -F'\t' '$2 != $3 { print "level " $1 ": mapping says " $2 ", word list says " $3 }'
)
check "mapping words equal the word list" "$problems"

problems=$(
  awk -F'\t' '
    $5 != "depicts" && $5 != "hints" && $5 != "wrong" { print "level " $1 ": grade " $5 }
    $5 == "wrong" { print "level " $1 " (" $2 "): the picture shows something else" }
    $5 == "depicts" { d++ }
    $3 !~ /^(fluentui-emoji|own)$/ { print "level " $1 ": set " $3 }
    $4 == "" || $6 == "" { print "level " $1 ": empty picture or note" }
    END { if (d * 100 < NR * 95) print d " of " NR " depict the word, under 95%" }
  ' <<<"$data"
)
check "sets, grades and notes" "$problems"

# The grades of the last look at every picture, word by word: the mapping
# keeps the same grade, so a redrawn picture is graded again, not assumed.
grades=$root/assets/grades.tsv
problems=$(
  paste <(cut -f1,2,5 <<<"$data") <(grep -v '^#' "$grades") |
    awk -F'\t' -v n=$levels '
      $4 != $1 || $5 != $2 { print "grades line " NR ": " $4 " " $5 ", mapping has " $1 " " $2; next }
      $6 != $3 { print "level " $1 ": graded " $6 ", mapping says " $3 }
      $7 == "" { print "level " $1 ": grade without a note" }
      END { if (NR != n) print NR " grades, expected " n }
    '
)
check "every picture has its grade, the same as the mapping's" "$problems"

# A player sees every level apart, so no two levels share a picture, the
# repeated words included.
problems=$(cut -f3,4 <<<"$data" | sort | uniq -d | sed 's/^/used twice: /')
check "every level has its own picture" "$problems"

problems=$(
  awk -F'\t' '$3 == "own" { print $4 }' <<<"$data" | while read -r name; do
    f=$root/assets/own-pictures/$name.svg
    if [[ ! -f $f ]]; then echo "missing $name.svg"
    elif ! grep -q '<svg[^>]*viewBox="0 0 \([0-9]*\) \1"' "$f"; then echo "$name.svg is not square"
    # Letters are drawn as paths: a <text> would come out in whatever font the
    # machine has, or as boxes.
    elif grep -q '<text' "$f"; then echo "$name.svg has text, which needs fonts"; fi
  done
)
check "our own drawings exist, are square and need no fonts" "$problems"

# Level 108's crossword must not spell the answer of another level. Its
# letters are drawn as paths, so the drawing carries its grid in a comment,
# and the black squares drawn must stand where the grid has them.
problems=$(python3 - "$root/assets/own-pictures/crossword.svg" "$words" <<'EOF'
import re, sys
svg = open(sys.argv[1], encoding="utf-8").read()
words = set(open(sys.argv[2], encoding="utf-8").read().split())
m = re.search(r"<!-- letters, row by row[^:]*: ([^-]*) -->", svg)
if not m:
    print("crossword.svg has no grid comment")
    sys.exit()
rows = m.group(1).split()
black = {(round((float(x) - 10) / 18), round((float(y) - 10) / 18))
         for x, y in re.findall(r'<rect x="([\d.]+)" y="([\d.]+)" width="18" height="18"/>', svg)}
grid = {(c, r) for r, row in enumerate(rows) for c, ch in enumerate(row) if ch == "#"}
if black != grid:
    print(f"black squares drawn at {sorted(black)}, the grid has {sorted(grid)}")
for line in rows + ["".join(col) for col in zip(*rows)]:
    for run in re.split(r"[#.]+", line):
        if len(run) >= 2 and run in words:
            print(f"the crossword spells {run}, the answer of a level")
EOF
)
check "the crossword spells no answer" "$problems"

build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
if "$root/tools/make-pictures" --out "$out" >"$build_log.out" 2>"$build_log"; then
  problems=$([[ -s $build_log.out ]] && echo "make-pictures wrote to stdout: $(head -c 200 "$build_log.out")")
else
  problems="make-pictures failed: $(tail -n 5 "$build_log")"
fi
rm -f "$build_log.out"
check "make-pictures builds, quiet on stdout" "$problems"

png_header() { od -An -tu1 -j0 -N26 "$1" 2>/dev/null | tr -s ' \n' ' '; }
# 137 80 78 71 13 10 26 10 is the PNG signature; then IHDR with width,
# height (big-endian), bit depth and colour type (6 = RGBA).
expect_png() { # file size -> problem or nothing
  local h
  h=$(png_header "$1")
  read -r -a b <<<"$h"
  if [[ ${#b[@]} -lt 26 || "${b[*]:0:8}" != "137 80 78 71 13 10 26 10" ]]; then
    echo "$(basename "$1"): not a PNG"; return
  fi
  local w=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
  local hgt=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
  ((w == $2 && hgt == $2)) || echo "$(basename "$1"): ${w}x${hgt}, expected $2x$2"
  ((b[25] == 6)) || echo "$(basename "$1"): colour type ${b[25]}, no alpha"
}

problems=$(
  for ((i = 0; i < levels; i++)); do
    f=$teams/$i.png
    if [[ -f $f ]]; then expect_png "$f" 512; else echo "missing Teams/$i.png"; fi
  done
  for f in "$teams"/*; do
    [[ $(basename "$f") =~ ^(0|[1-9][0-9]*)\.png$ ]] && (( ${BASH_REMATCH[1]} < levels )) ||
      echo "unexpected file Teams/$(basename "$f")"
  done
)
check "Teams/0..414.png are 512x512 RGBA PNGs, nothing else" "$problems"

# Dark, blue or purple shapes vanish on the game's blues: every picture's
# silhouette must stand out from the background and the cover cells by 3:1.
problems=$(python3 "$root/tests/lib/picture_contrast.py" "$root" "$teams" $levels 2>"$build_log") ||
  problems=${problems:-"the contrast measurement failed: $(tail -n 3 "$build_log")"}
check "every silhouette stands out 3:1 from what lies behind it" "$problems"

# Two levels whose pictures look alike at a glance would read as one thing
# under two words, and the two levels of one word need pictures farther apart
# still (the measurement and its limits are in the script).
apart=$(awk '{ if ($0 in seen) printf "--apart %d,%d\n", seen[$0], NR - 1; else seen[$0] = NR - 1 }' "$words")
# shellcheck disable=SC2086 # one option and its pair per word
problems=$(python3 "$root/tests/lib/picture_likeness.py" "$teams" $levels $apart 2>"$build_log") ||
  problems=${problems:-"the likeness measurement failed: $(tail -n 3 "$build_log")"}
check "no two pictures look alike" "$problems"

problems=$(
  f=$out/Sprites/helpletter.png
  if [[ -f $f ]]; then expect_png "$f" 128; else echo "missing helpletter.png"; fi
)
check "helpletter.png" "$problems"

problems=$(
  "$root/tools/make-pictures" --out "$out" 2>"$build_log" || echo "second run failed"
  grep -i 'convert\|install' "$build_log" | sed 's/^/second run did work: /'
)
check "a second make-pictures run does nothing" "$problems"

echo "pictures: $passed passed, $failed failed"
((failed == 0))
