#!/usr/bin/env bash
# The README's own configure lines, as a user or a packager types them, in
# fresh build folders (configured only, nothing built): a relative
# SURATI_INSTALL_BINDIR stays relative to the install prefix, a build with no
# type is optimised, and a type the packager gives (Debian's None) stays
# theirs. Exits non-zero on a failure.
set -uo pipefail
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
set_dir=$src/build/npm/node_modules/fluentui-emoji
[[ -d $set_dir ]] || { echo "skipped: no picture set in $set_dir (tools/setup installs it)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# configure NAME ARGS...: a build folder $tmp/NAME, configured from $tmp, so a
# relative path made absolute would point into $tmp.
configure() {
  local name=$1
  shift
  (cd "$tmp" && cmake -S "$src" -B "$tmp/$name" -G Ninja -DSURATI_PICTURE_SET="$set_dir" "$@") \
    >"$tmp/$name.log" 2>&1 || { echo "configure failed: $(tail -n 5 "$tmp/$name.log")"; return 1; }
}
cached() { sed -n "s/^$2:[A-Z]*=//p" "$tmp/$1/CMakeCache.txt"; }
# Where the install puts the program, as its install script says it.
destination() { grep -o 'DESTINATION "[^"]*" TYPE EXECUTABLE' "$tmp/$1/cmake_install.cmake" | head -n 1; }
# The optimisation the program's own source is compiled with.
optimisation() {
  python3 - "$tmp/$1/compile_commands.json" <<'PY'
import json, re, sys
for c in json.load(open(sys.argv[1])):
    if c["file"].endswith("src/app/main.cpp"):
        print(" ".join(re.findall(r"(?<!\S)-O\S*", c["command"])) or "none")
PY
}

problems=$(configure user -DSURATI_INSTALL_BINDIR=bin)
if [[ -z $problems ]]; then
  [[ $(cached user SURATI_INSTALL_BINDIR) == bin ]] ||
    problems+="SURATI_INSTALL_BINDIR is stored as $(cached user SURATI_INSTALL_BINDIR)"$'\n'
  [[ $(destination user) == 'DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE EXECUTABLE' ]] ||
    problems+="the program is installed to: $(destination user)"
fi
check "a relative SURATI_INSTALL_BINDIR stays under the prefix" "$problems"

problems=$(configure plain)
if [[ -z $problems ]]; then
  [[ $(cached plain CMAKE_BUILD_TYPE) == RelWithDebInfo ]] ||
    problems+="build type: '$(cached plain CMAKE_BUILD_TYPE)'"$'\n'
  [[ $(optimisation plain) == *-O2* ]] || problems+="compiled with: $(optimisation plain)"$'\n'
  [[ $(destination plain) == 'DESTINATION "${CMAKE_INSTALL_PREFIX}/games" TYPE EXECUTABLE' ]] ||
    problems+="the program is installed to: $(destination plain)"
fi
check "a build with no type is optimised, into games" "$problems"

problems=$(configure none -DCMAKE_BUILD_TYPE=None)
if [[ -z $problems ]]; then
  [[ $(cached none CMAKE_BUILD_TYPE) == None ]] || problems+="build type: '$(cached none CMAKE_BUILD_TYPE)'"$'\n'
  [[ $(optimisation none) == none ]] || problems+="the build added: $(optimisation none)"
fi
check "a packager's None stays None, its optimisation the packager's flags" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
