#!/usr/bin/env bash
# ./play as a player starts it a second time: with nothing to build it says
# nothing before the game's own output. Run against the release build it
# starts (build/release). Exits non-zero on a failure.
set -uo pipefail
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
build=$src/build/release
[[ -f $build/build.ninja ]] || { echo "skipped: no release build in $build"; exit 77; }
# Brought up to date first (nothing to do after ./check), so that this start has nothing to build.
cmake --build "$build" --target game >/dev/null 2>&1 || { echo "skipped: the release build fails"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$src/play" --version 2>"$tmp/err")
status=$?
problems=""
((status == 0)) || problems="exit status $status"$'\n'
[[ $out == "surati "* ]] || problems+="printed on standard output: $out"$'\n'
[[ -s $tmp/err ]] && problems+="said on standard error: $(head -c 300 "$tmp/err")"
check "./play with nothing to build says nothing but the game's output" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
