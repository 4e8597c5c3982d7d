#!/usr/bin/env bash
# ./play as a player starts it a second time: with nothing to build it says
# nothing before the game's own output. Run against the release build it
# starts (build/release); skipped when that build has work to do, since
# then ./play rightly says what it builds. Exits non-zero on a failure.
set -uo pipefail
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
build=$src/build/release
[[ -f $build/build.ninja ]] || { echo "skipped: no release build in $build"; exit 77; }
if [[ $(ninja -C "$build" -n game 2>&1 | tail -n 1) != "ninja: no work to do." ]]; then
  echo "skipped: the release build has work to do"
  exit 77
fi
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
