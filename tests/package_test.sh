#!/usr/bin/env bash
# The game as a distribution ships it: cpack makes the game's .deb and its
# pictures' (architecture-independent), the same bytes from two runs, which
# lintian passes with no error or warning; unpacked into a temporary folder they hold
# the binary, the assets, the desktop entry, the hicolor icons, the
# metainfo, the manual page, the notices and the changelog, which Debian's
# tools accept, and no path of the machine that built it; the unpacked game
# plays level 1 to level 2 headless, touching no file of the source tree
# (checked with strace), and without its assets it says so in one line.
# Exits non-zero on a failure.
set -uo pipefail
bin=${SURATI:?the program to test}
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
build=$(cd "$(dirname "$bin")" && pwd)
source "$src/tests/lib/check.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Twice, without SOURCE_DATE_EPOCH and at least a second apart, as a
# packager's two runs: the same bytes each time.
for run in pkg again; do
  [[ $run == again ]] && while [[ $(date +%s) == "$first" ]]; do sleep 0.1; done
  first=$(date +%s)
  if ! env -u SOURCE_DATE_EPOCH cpack --config "$build/CPackConfig.cmake" -B "$tmp/$run" >"$tmp/cpack.log" 2>&1; then
    check "cpack makes the packages" "$(tail -n 20 "$tmp/cpack.log")"
    exit 1
  fi
done
game_debs=("$tmp"/pkg/surati_*.deb)
data_debs=("$tmp"/pkg/surati-data_*_all.deb)
debs=("${game_debs[0]}" "${data_debs[0]}")
check "cpack makes the game's .deb and its pictures' surati-data_VERSION_all.deb" \
  "$([[ -f ${debs[0]} && -f ${debs[1]} && $(ls "$tmp"/pkg/*.deb | wc -l) -eq 2 ]] || echo "made: $(ls "$tmp"/pkg)")"
problems=""
for deb in "${debs[@]}"; do
  cmp -s "$deb" "$tmp/again/$(basename "$deb")" || problems+="$(basename "$deb") differs between two runs"$'\n'
done
check "two cpack runs without SOURCE_DATE_EPOCH give the same bytes" "$problems"
root=$tmp/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
version=$(dpkg-deb -f "${debs[0]}" Version)

# The pictures, the same on every architecture, in a package of their own.
problems=""
[[ $(dpkg-deb -f "${debs[1]}" Architecture) == all ]] || problems+="surati-data is not Architecture: all"$'\n'
dpkg-deb -c "${debs[0]}" | grep -q '/usr/share/surati/' && problems+="the game's package holds pictures"$'\n'
dpkg-deb -c "${debs[1]}" | grep -qE '/usr/(games|lib)/' && problems+="surati-data holds programs"$'\n'
[[ $(dpkg-deb -f "${debs[0]}" Depends) == *"surati-data (= $version)"* ]] ||
  problems+="the game does not depend on surati-data (= $version): $(dpkg-deb -f "${debs[0]}" Depends)"
check "the pictures are in surati-data, Architecture: all, which the game depends on" "$problems"
# Two renderings of the pictures differ only in a time the tools wrote.
problems=$(python3 - "$root" <<'PY'
import os, struct, sys
for base, _, files in os.walk(sys.argv[1]):
    for name in files:
        if not name.endswith(".png"): continue
        path = os.path.join(base, name)
        data = open(path, "rb").read()
        at = 8
        while at + 8 <= len(data):
            size, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + size]
            if kind == b"tIME" or (kind in (b"tEXt", b"zTXt", b"iTXt") and body.startswith(b"date:")):
                print(os.path.relpath(path, sys.argv[1]), "holds", kind.decode(), body[:12])
                break
            at += 12 + size
PY
)
check "no picture carries the time it was made" "$(head -n 5 <<<"$problems")"

# ---- Layout ---------------------------------------------------------------------------
entries=("$root"/usr/share/applications/*.desktop)
id=$(basename "${entries[0]}" .desktop)
problems=""
for f in usr/games/surati usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/surati/Sprites/Teams/0.png usr/share/surati/Sprites/Teams/414.png \
  usr/share/surati/Sprites/mainfon.png usr/share/surati/ui/tile.png \
  usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/doc/surati/PICTURES.md \
  usr/share/doc/surati/copyright usr/share/doc/surati/changelog.gz usr/share/doc/surati/automation.md \
  usr/share/man/man6/surati.6.gz; do
  [[ -s $root/$f ]] || problems+="missing $f"$'\n'
done
[[ -x $root/usr/games/surati ]] || problems+="the binary is not executable"$'\n'
[[ -e $root/usr/bin ]] && problems+="usr/bin in a games package"$'\n'
for module in surati-window.so surati-sound.so; do
  [[ -n $(find "$root/usr/lib" -name "$module" -path '*/games/surati/*') ]] ||
    problems+="missing the module $module under usr/lib/games/surati"$'\n'
done
[[ -n $(find "$root" -name '.*' -type f) ]] && problems+="hidden files: $(find "$root" -name '.*' -type f | head -n 3)"
check "the package holds the game in its usual places" "$problems"

# ---- Debian policy --------------------------------------------------------------------
# Every error and warning fails; lintian's informational notes are shown only.
# It warns that it runs as root, which is no finding.
lintian --pedantic -I --tag-display-limit 0 "${debs[@]}" >"$tmp/lintian" 2>&1
rc=$?
grep -v '^running with root privileges' "$tmp/lintian" >&2
problems=$(grep -E '^[EW]: ' "$tmp/lintian")
((rc == 0 || rc == 2)) || [[ -n $problems ]] || problems="lintian failed (status $rc): $(tail -n 3 "$tmp/lintian")"
check "lintian reports no error and no warning" "$problems"
# What a distribution build gives; a sanitizer build is none (its checks
# keep the file names they report, and it takes no hardening flags).
if grep -q '^SURATI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "skip binaries hardened and without build paths: a sanitizer build"
else
  problems=$(grep -E '^I: .*(hardening-no-(relro|bindnow)|binary-has-unneeded-section|unstripped)' "$tmp/lintian")
  check "binaries are stripped and built with relro and bind-now" "$problems"
  problems=$(grep -rlaF -e "$src" -e "$build" "$root" | head -n 5)
  check "no path of the build machine in the package" "$problems"
fi
problems=$(python3 - "$root/usr/share/doc/surati/copyright" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
if not text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"):
    print("not a machine-readable copyright file")
for name in ("MIT", "OFL-1.1"):
    if f"\nLicense: {name}\n" not in text: print("no licence text for", name)
for needle in ("Microsoft Corporation", "The Noto Project Authors", "Sprites/Teams/2.png"):
    if needle not in text: print("not credited:", needle)
PY
)
check "the copyright file credits the picture set and the font with their licences" "$problems"

# Each hicolor size holds a square PNG of that size.
problems=$(python3 - "$root/usr/share/icons/hicolor" "$id" <<'PY'
import struct, sys
base, app = sys.argv[1], sys.argv[2]
for size in (16, 22, 24, 32, 48, 64, 128, 256, 512):
    path = f"{base}/{size}x{size}/apps/{app}.png"
    try:
        head = open(path, "rb").read(24)
    except OSError:
        print("missing", path); continue
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a PNG:", path); continue
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != (size, size): print(f"{path} is {w}x{h}")
PY
)
check "icons in every hicolor size" "$problems"

# ---- Validation -----------------------------------------------------------------------
check "desktop-file-validate accepts the entry" \
  "$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1)"
out=$(appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" 2>&1)
rc=$?
check "appstreamcli accepts the metainfo" "$([[ $rc -eq 0 ]] || echo "$out")"
out=$(appstreamcli validate-tree --no-net "$root" 2>&1)
rc=$?
check "appstreamcli accepts the installed tree" "$([[ $rc -eq 0 ]] || echo "$out")"
out=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/surati.6.gz" 2>&1 >/dev/null)
check "the manual page reads without warnings" "$out"
# Every option the program takes, and the files it keeps beside the progress.
manual=$(MANWIDTH=200 man -l "$root/usr/share/man/man6/surati.6.gz" 2>/dev/null)
problems=""
for option in $("$root/usr/games/surati" --help | grep -oE '(^|[ ,])--[a-z-]+' | tr -d ' ,' | sort -u); do
  [[ $option == --help ]] || grep -qF -- "$option" <<<"$manual" || problems+="no $option"$'\n'
done
for file in surati/prefs.sqlite3 surati/window; do
  grep -qF -- "$file" <<<"$manual" || problems+="no file $file"$'\n'
done
check "the manual page names every option and every file the game keeps" "$problems"
meta=$root/usr/share/metainfo/$id.metainfo.xml
problems=$(python3 - "$meta" <<'PY'
import sys, xml.etree.ElementTree as ET
c = ET.parse(sys.argv[1]).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
summaries = {s.get(lang, "en"): (s.text or "").strip() for s in c.findall("summary")}
if not summaries.get("en"): print("no English summary")
if not any("\u10d0" <= ch <= "\u10ff" for ch in summaries.get("ka", "")): print("no Georgian summary")
if not c.findall("screenshots/screenshot/image"): print("no screenshot")
PY
)
check "the metainfo has a Georgian and an English summary and a screenshot" "$problems"

# ---- The unpacked game ----------------------------------------------------------------
out=$("$root/usr/games/surati" --version 2>&1)
check "--version prints the package's version" "$([[ $out == "surati $version" ]] || echo "printed: $out")"

cat >"$tmp/script" <<'SCRIPT'
frames 1
click Play
wait 0.5
type broweuli
wait 0.5
key Enter
wait 2
dump -
screenshot shot.png
SCRIPT
mkdir "$tmp/data" "$tmp/run"
# Leak checking cannot run under ptrace; the rest of the sanitizers still do.
(cd "$tmp/run" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -e trace=%file -o "$tmp/files" \
  "$root/usr/games/surati" --headless --script "$tmp/script" --data-dir "$tmp/data" \
  >"$tmp/out" 2>"$tmp/err")
status=$?
problems=$(python3 - "$tmp/out" <<'PY'
import json, sys
lines = [l for l in open(sys.argv[1]) if l.startswith("{")]
if not lines: print("no snapshot"); sys.exit()
s = json.loads(lines[-1])
if s["prefs"].get("NumberQ") != 1: print("stored level:", s["prefs"].get("NumberQ"))
texts = [o["text"]["text"] for o in s["objects"] if "text" in o]
if "Lv. 2" not in texts: print("no \"Lv. 2\" on screen")
pictures = {o["image"]["picture"] for o in s["objects"] if "image" in o}
for p in ("Sprites/Teams/1", "Sprites/bgfon", "ui/tile"):
    if p not in pictures: print("picture not found:", p)
PY
)
[[ $status -eq 0 ]] || problems="exit status $status: $(cat "$tmp/err")"$'\n'$problems
check "the unpacked game plays from level 1 to level 2" "$problems"
problems=$(grep -F "$src" "$tmp/files" | head -n 5)
grep -qF "$root/usr/share/surati/Sprites/Teams/1.png" "$tmp/files" ||
  problems+=$'\n'"strace saw no picture read from the package"
check "the unpacked game reads its assets from the package, nothing from the source tree" "$problems"
problems=""
[[ -s $tmp/run/shot.png ]] || problems="no screenshot written"$'\n'
grep -qE "$root/usr/lib/(.*/)?games/surati/surati-window.so" "$tmp/files" ||
  problems+="the window module was not loaded from the package"
check "the unpacked game takes a screenshot with the window module it ships" "$problems"

# Without its assets the installed game reads nothing else in their place.
mv "$root/usr/share/surati" "$root/usr/share/surati.away"
out=$(cd "$tmp/run" && printf 'frames 1\n' | "$root/usr/games/surati" --headless --script - --data-dir "$tmp/data" 2>&1)
status=$?
mv "$root/usr/share/surati.away" "$root/usr/share/surati"
problems=""
[[ $status -eq 1 ]] || problems="exit status $status"$'\n'
[[ $(wc -l <<<"$out") -eq 1 && $out == "surati: no pictures found in $root/usr/share/surati"* ]] ||
  problems+="printed: $out"
check "the installed game without its assets fails with one line" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
