#!/usr/bin/env bash
# Every piece of others' code compiled into what is shipped has its notice:
# the files each shipped object of the program, its modules and the page's
# module was compiled from (the build's own record of header dependencies)
# come from this tree or from Debian packages that tools/make-licenses knows,
# and each piece whose notice travels with the game (CLI11, nlohmann-json,
# Emscripten's runtime and system libraries) is named, with its licence, in
# the package's copyright file and in the page's licenses.txt. A header of a
# package it does not know fails the check. Exits non-zero on a failure.
set -uo pipefail
bin=${SURATI:?the program to test}
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
build=$(cd "$(dirname "$bin")" && pwd)
licenses=$src/tools/make-licenses

# compiled BUILD TARGETS: the absolute paths the objects of those targets were compiled from.
compiled() {
  ninja -C "$1" -t deps 2>/dev/null | awk -v re="^CMakeFiles/($2)\\\\.dir/" '
    $0 ~ re { keep = 1; next } /^[^ ]/ { keep = 0 } keep && $1 ~ /^\// { print $1 }' | sort -u
}

files=$(compiled "$build" 'surati|surati_core|surati_window_objects|surati_sound_objects|surati_window_module|surati_sound_module')
problems=$([[ -n $files ]] || echo "no dependencies recorded in $build")
[[ -z $problems ]] && problems=$(python3 "$licenses" check deb "$build/dist/copyright" "$src" <<<"$files")
check "what the program and its modules are compiled from has its notice in the copyright file" "$problems"

# The check itself: a header from a package it has no notice for fails it.
stranger=$(dpkg -L libgtest-dev 2>/dev/null | grep -m 1 '\.h$')
if [[ -n $stranger ]]; then
  out=$(python3 "$licenses" check deb "$build/dist/copyright" "$src" <<<"$files"$'\n'"$stranger")
  status=$?
  check "a new library compiled in without a notice fails the check" \
    "$( ((status == 1)) && [[ $out == *libgtest-dev* ]] || echo "status $status: $out")"
fi

web=$src/build/wasm
if [[ -f $web/build.ninja && -f $src/build/web/licenses.txt ]]; then
  files=$(compiled "$web" surati_web)
  problems=$([[ -n $files ]] || echo "no dependencies recorded in $web")
  [[ -z $problems ]] && problems=$(python3 "$licenses" check web "$src/build/web/licenses.txt" "$src" <<<"$files")
  check "what the page's module is compiled from has its notice in licenses.txt" "$problems"
else
  echo "skip the page: no browser build in $web (./check builds it)"
fi

echo "$passed passed, $failed failed"
((failed == 0))
