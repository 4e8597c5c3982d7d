#!/usr/bin/env bash
# A build setting holding characters that would change a link or a request
# must stop the configure step; a good one must pass it.
set -uo pipefail
src=$SURATI_SOURCE_DIR
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
configure() {  # dir, settings...
    local dir=$1; shift
    cmake -S "$src" -B "$tmp/$dir" -G Ninja "$@" >"$tmp/$dir.log" 2>&1
}
bad=(
    "-DSURATI_STORE_ID=a&b"
    "-DSURATI_STORE_ID=org.game?x=1"
    "-DSURATI_DEVELOPER_ID=me&id=other"
    "-DSURATI_DEVELOPER_ID=a b"
    "-DSURATI_STORE_HOST=evil.example/path"
    "-DSURATI_STORE_HOST=host:80"
    "-DSURATI_AD_UNIT_BANNER=unit'\"x"
    "-DSURATI_PLACEMENT=reward#ed"
    "-DSURATI_HOMEPAGE=https://game.example/<b>"
    "-DSURATI_HOMEPAGE=javascript:alert(1)"
    "-DSURATI_MAINTAINER=Someone <a@b.example>, Other <c@d.example>"
)
for i in "${!bad[@]}"; do
    if configure "bad$i" "${bad[$i]}"; then
        echo "FAIL: configure accepted ${bad[$i]}"; status=1
    # CMake wraps long messages: read the log as one line.
    elif ! tr -s ' \n' '  ' <"$tmp/bad$i.log" | grep -q "holds characters that are not allowed"; then
        echo "FAIL: ${bad[$i]} refused without saying why:"; cat "$tmp/bad$i.log"; status=1
    fi
done
if ! configure good "-DSURATI_STORE_ID=org.example.game" "-DSURATI_DEVELOPER_ID=Some+Dev.2"; then
    echo "FAIL: good settings refused:"; cat "$tmp/good.log"; status=1
elif ! grep -q '"org.example.game"' "$tmp/good/generated/BuildSettings.h"; then
    echo "FAIL: the store identifier did not reach the build"; status=1
fi
# Unset, the ad units are plain placeholders that name no ad network.
for unit in Banner:placeholder-banner Interstitial:placeholder-interstitial Rewarded:placeholder-rewarded; do
    grep -q "kAdUnit${unit%%:*} = \"${unit#*:}\";" "$tmp/good/generated/BuildSettings.h" ||
        { echo "FAIL: the default ${unit%%:*} ad unit is not ${unit#*:}"; status=1; }
done
# The placeholders a release must replace: one warning naming them, in the
# first configure of a build folder only.
warnings=$(grep -c '^CMake Warning' "$tmp/good.log")
tr -s ' \n' '  ' <"$tmp/good.log" | grep -q 'SURATI_HOMEPAGE and SURATI_MAINTAINER still hold placeholders' &&
    [[ $warnings -eq 1 ]] || { echo "FAIL: not one warning for the placeholders:"; cat "$tmp/good.log"; status=1; }
cmake "$tmp/good" >"$tmp/again.log" 2>&1
grep -q 'CMake Warning' "$tmp/again.log" && { echo "FAIL: warned again:"; cat "$tmp/again.log"; status=1; }
if configure real -DSURATI_HOMEPAGE=https://games.example.org/surati "-DSURATI_MAINTAINER=Ana Beridze <ana@example.org>"; then
    grep -q 'CMake Warning' "$tmp/real.log" && { echo "FAIL: warned with real settings:"; cat "$tmp/real.log"; status=1; }
else
    echo "FAIL: real settings refused:"; cat "$tmp/real.log"; status=1
fi
# No picture set: configure stops, and says so in one message.
if configure noset -DSURATI_PICTURE_SET="$tmp/nowhere"; then
    echo "FAIL: configured without a picture set"; status=1
else
    errors=$(grep -c '^CMake Error' "$tmp/noset.log")
    tr -s ' \n' '  ' <"$tmp/noset.log" |
        grep -q "No picture set in SURATI_PICTURE_SET=$tmp/nowhere: give the folder of the npm package" &&
        [[ $errors -eq 1 ]] || { echo "FAIL: no one reason for the missing set:"; cat "$tmp/noset.log"; status=1; }
fi
exit $status
