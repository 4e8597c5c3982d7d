#!/usr/bin/env bash
# The network as the running game sees it: a connection found or lost during
# play is seen within a second, so the game says "no internet" where that is
# right. Runs the game in a network namespace of its own, where the test can
# bring an interface up and down. Exits 77 (skipped) where no namespace can be made.
set -uo pipefail
bin=${SURATI:?the program to test}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ ${1:-} != inside ]]; then
  as=(-n)
  [[ $(id -u) -eq 0 ]] || as=(-rn)
  unshare "${as[@]}" true 2>/dev/null || { echo "skip: cannot make a network namespace"; exit 77; }
  exec unshare "${as[@]}" bash "${BASH_SOURCE[0]}" inside
fi

source "$here/lib/check.sh"
tmp=$(mktemp -d)
trap 'exec 4>&-; wait; rm -rf "$tmp"' EXIT
mkfifo "$tmp/script"
"$bin" --headless --script "$tmp/script" --data-dir "$tmp/data" --ack >"$tmp/out" 2>"$tmp/err" &
exec 4>"$tmp/script"
line=0
# Sends script lines and waits until the last of them has completed.
send() {
  local l
  for l in "$@"; do printf '%s\n' "$l" >&4; line=$((line + 1)); done
  for _ in $(seq 100); do
    grep -qx "ok $line" "$tmp/out" && return 0
    sleep 0.1
  done
  echo "the game did not finish line $line: $(cat "$tmp/err")"; return 1
}
# A field of the last snapshot: network, or the world x of a panel.
last() {
  grep '^{' "$tmp/out" | tail -n 1 | python3 -c '
import json, sys
s = json.load(sys.stdin)
what = sys.argv[1]
if what == "network": print(str(s["ads"]["network"]).lower())
else: print(next(int(o["x"]) for o in s["objects"] if o["name"] == what))' "$1"
}
# Asks for a video in the add-diamonds panel; neither service has one.
askForVideo() {
  send "click AddAlmaz" "wait 0.3" "click AlmazMenuAds" "dump -"
}

ip link set lo up
send "ads first nofill" "ads second nofill" "frames 1" "click Play" "wait 0.3" "dump -"
check "no interface: no network" "$( [[ $(last network) == false ]] || echo "network: $(last network)")"

ip link add v0 type veth peer name v1 && ip addr add 192.0.2.10/24 dev v0 && ip link set v0 up ||
  { echo "cannot make an interface"; exit 77; }
sleep 1.1
askForVideo
check "an interface comes up: the network is seen" \
  "$( [[ $(last network) == true ]] || echo "network: $(last network)")"
check "online without a video: advert not ready" \
  "$( [[ $(last AdsNotLoaded) == 0 && $(last NoInternet) != 0 ]] || echo "AdsNotLoaded at $(last AdsNotLoaded), NoInternet at $(last NoInternet)")"
send "click ExitAdsNotLoaded" "wait 0.5"

ip link set v0 down
sleep 1.1
askForVideo
check "the interface goes down: no internet" \
  "$( [[ $(last NoInternet) == 0 && $(last AdsNotLoaded) != 0 ]] || echo "NoInternet at $(last NoInternet), AdsNotLoaded at $(last AdsNotLoaded)")"

send "quit"
echo "$passed passed, $failed failed"
((failed == 0))
