#!/usr/bin/env bash
# The plain CMake flow a packager runs, from a clean clone, with the network
# unreachable: configure (the picture set named by SURATI_PICTURE_SET, the
# npm folder this tree already has), build, install into a staging folder;
# the source tree is left as it was and the installed game plays. A second
# build, from the clone's source tarball unpacked in another folder, gives
# the same binaries byte for byte. Only in the release build: the sanitizer
# build adds nothing here. Exits 77 where the machine cannot cut the network.
set -uo pipefail
bin=${SURATI:?the program to test}
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
build=$(dirname "$bin")
if grep -q '^SURATI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: the release build runs this"; exit 77
fi
set_dir=$src/build/npm/node_modules/fluentui-emoji
[[ -d $set_dir ]] || { echo "skipped: no picture set in $set_dir (tools/setup installs it)"; exit 77; }
offline=(unshare --net --map-root-user)
[[ $(id -u) -eq 0 ]] && offline=(unshare --net)
"${offline[@]}" true 2>/dev/null || { echo "skipped: unshare cannot cut the network here"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

git clone -q "$src" "$tmp/clone" && git -C "$tmp/clone" checkout -q "$(git -C "$src" rev-parse HEAD)" ||
  { check "the tree clones" "git clone failed"; exit 1; }

# ---- The ordinary flow, offline ----------------------------------------------------------
# Nothing may reach out: a configure or build that tried would fail here.
"${offline[@]}" bash -c '
  set -e
  cmake -S "$1/clone" -B "$1/b" -G Ninja -DSURATI_PICTURE_SET="$2"
  cmake --build "$1/b"
  DESTDIR="$1/stage" cmake --install "$1/b"
' _ "$tmp" "$set_dir" >"$tmp/flow.log" 2>&1
status=$?
check "configure, build and install succeed with no network" \
  "$([[ $status -eq 0 ]] || tail -n 20 "$tmp/flow.log")"
check "the build writes nothing into the source tree" "$(git -C "$tmp/clone" status --porcelain --ignored | head -n 5)"

game=$(find "$tmp/stage" -path '*/games/surati' -type f | head -n 1)
problems=""
if [[ -z $game ]]; then
  problems="no games/surati in the staged install"
else
  out=$(printf 'frames 1\nclick Play\nwait 0.5\ntype broweuli\nwait 0.5\nkey Enter\nwait 2\ndump -\n' |
    "$game" --headless --script - --data-dir "$tmp/data" 2>"$tmp/err")
  problems=$(python3 -c '
import json, sys
s = json.loads([l for l in sys.stdin if l.startswith("{")][-1])
pictures = {o["image"]["picture"] for o in s["objects"] if "image" in o}
if s["prefs"].get("NumberQ") != 1: print("stored level:", s["prefs"].get("NumberQ"))
if "Sprites/Teams/1" not in pictures: print("the level picture was not found")
' <<<"$out" 2>&1)
  [[ -s $tmp/err ]] && problems+=$'\n'"stderr: $(head -c 300 "$tmp/err")"
fi
check "the staged game plays from level 1 to level 2 with the pictures the build rendered" "$problems"

# ---- The same binaries from another folder -----------------------------------------------
mkdir "$tmp/elsewhere"
git -C "$tmp/clone" archive --format=tar --prefix=surati-tarball/ HEAD | tar -x -C "$tmp/elsewhere"
targets=(surati)
[[ -f $tmp/b/surati-window.so ]] && targets+=(surati_window_module surati_sound_module)
"${offline[@]}" bash -c '
  set -e
  cmake -S "$1/elsewhere/surati-tarball" -B "$1/elsewhere/b" -G Ninja -DSURATI_PICTURE_SET="$2"
  cmake --build "$1/elsewhere/b" --target "${@:3}"
' _ "$tmp" "$set_dir" "${targets[@]}" >"$tmp/second.log" 2>&1
status=$?
problems=$([[ $status -eq 0 ]] || tail -n 20 "$tmp/second.log")
for f in surati surati-window.so surati-sound.so; do
  [[ -f $tmp/b/$f ]] || continue
  cmp -s "$tmp/b/$f" "$tmp/elsewhere/b/$f" || problems+="$f differs between the two folders"$'\n'
done
check "a build from the source tarball in another folder gives the same binaries" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
