#!/usr/bin/env bash
# Each stored step syncs the disk once: a cell opened and the level's advance
# each make one fsync or fdatasync (counted with strace), and the fold of the log into the main file comes once the game
# rests, after which a copy of the main file alone holds the new level.
# Exits non-zero on a failure, 77 where strace cannot trace.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
command -v strace >/dev/null && strace -f -qq -o /dev/null true 2>/dev/null ||
  { echo "skipped: strace cannot trace here"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A returning player's store, and the level's answer.
tar=$(printf 'frames 1\nclick Play\nwait 0.5\ndump -\n' |
  "$bin" --headless --script - --seed 1 --data-dir "$tmp/data" 2>"$tmp/err" |
  python3 -c 'import json, sys; print(" ".join(map(str, json.load(sys.stdin)["game"]["tar"])))')
[[ -n $tar ]] || { echo "FAIL: no level: $(cat "$tmp/err")"; exit 1; }
script=("frames 1" "click Play" "wait 0.5" "tap Kletka3" "wait 0.5" "tap Kletka7" "wait 0.5")
for t in $tar; do script+=("tap SymbolObj$t"); done
script+=("wait 0.5" "click NextTeam" "wait 2" "tap Kletka3" "wait 0.5")
advance=$((${#script[@]} - 3)) # the line of click NextTeam, counted from 1
# The syncs made while each line ran, by line: "N syncs" lines in order, from
# the `ok N` each line ends with. The last line stays unanswered until the
# main file alone is copied.
mkfifo "$tmp/script"
strace -f -qq -y -e trace=fsync,fdatasync,write -o "$tmp/trace" \
  "$bin" --headless --script "$tmp/script" --seed 1 --data-dir "$tmp/data" --ack >"$tmp/out" 2>"$tmp/err" &
game=$!
exec 4>"$tmp/script"
for line in "${script[@]}"; do printf '%s\n' "$line" >&4; done
for _ in $(seq 600); do
  grep -qx "ok ${#script[@]}" "$tmp/out" && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
cp "$tmp/data/prefs.sqlite3" "$tmp/main-alone.sqlite3"
exec 4>&-
wait "$game"
per_line=$(awk '/sync\(/ {n++} /write\(1[<,].*"(ok|pending) [0-9]+/ {
  match($0, /(ok|pending) [0-9]+/); split(substr($0, RSTART, RLENGTH), w, " "); print w[2], n + 0; n = 0}' "$tmp/trace")
syncs() { awk -v l="$1" '$1 == l {print $2}' <<<"$per_line"; }

problems=""
for i in 6 "$advance" $((advance + 2)); do
  got=$(syncs "$i")
  [[ $got == 1 ]] || problems+="line $i (${script[i - 1]}): ${got:-no} syncs"$'\n'
done
# The session's first: SQLite also syncs the folder and the new log's header.
got=$(syncs 4)
((${got:-0} >= 1 && ${got:-0} <= 3)) || problems+="line 4 (the session's first step): ${got:-no} syncs"
check "each stored step syncs once: a cell, the advance, a cell of the next level" "$problems"
check "the advance's fold waits for the rest after it" \
  "$( (($(syncs $((advance + 1)) || echo 0) > 0)) || echo "the rest after the advance made no sync")"
got=$(sqlite3 "$tmp/main-alone.sqlite3" "SELECT value FROM prefs WHERE key = 'NumberQ'" 2>&1)
check "once the game rests, a copy of the main file alone holds the new level" \
  "$([[ $got == 1 ]] || echo "NumberQ in the main file alone: '$got'")"
echo "$passed passed, $failed failed"
((failed == 0))
