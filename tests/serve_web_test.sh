#!/usr/bin/env bash
# tools/serve-web, what ./play --web runs: a folder without a page (no
# index.html) is refused with one line saying so; on a port another program
# holds it says so in one line naming the port and exits 1, having printed no
# address; on a free port it prints the address once, when it answers there.
set -uo pipefail
src=$(cd "${SURATI_SOURCE_DIR:?the source tree}" && pwd)
source "$src/tests/lib/check.sh"
[[ -d $src/build/npm-web/node_modules/http-server ]] ||
  { echo "skipped: no http-server in build/npm-web (tools/setup web installs it)"; exit 77; }
tmp=$(mktemp -d)
holder=
server=
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; [[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
echo '<!doctype html><title>t</title>' >"$tmp/index.html"

# A folder that holds no page: one line saying why, status 1.
problems=""
mkdir "$tmp/empty"
for case in "empty:no index.html at its root" "missing:no such folder"; do
  folder=$tmp/${case%%:*} why=${case#*:}
  timeout 20 "$src/tools/serve-web" --port 1 --dir "$folder" >"$tmp/out" 2>"$tmp/err"
  status=$?
  [[ $status -eq 1 && $(wc -l <"$tmp/err") -eq 1 && $(cat "$tmp/err") == *"--dir $folder: $why"* ]] ||
    problems+="$folder: status $status, said: $(cat "$tmp/err")"$'\n'
done
check "--dir on a folder without a page says why in one line, status 1" "$problems"

# A port held by another listener, found free by the kernel.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(60)' >"$tmp/port" &
holder=$!
for _ in $(seq 50); do [[ -s $tmp/port ]] && break; sleep 0.1; done
port=$(cat "$tmp/port")
timeout 20 "$src/tools/serve-web" --port "$port" --dir "$tmp" >"$tmp/out" 2>"$tmp/err"
status=$?
problems=""
[[ $status -eq 1 ]] || problems="exit status $status"$'\n'
[[ $(wc -l <"$tmp/err") -eq 1 ]] || problems+="not one line: $(cat "$tmp/err")"$'\n'
grep -q "port $port on 127.0.0.1 is in use; .*--port P" "$tmp/err" || problems+="says: $(cat "$tmp/err")"$'\n'
grep -q 'the game is at' "$tmp/err" && problems+="printed an address it never served"
check "a port in use: one line naming it, status 1" "$problems"

# The same port once it is free.
kill "$holder"; wait "$holder" 2>/dev/null; holder=
"$src/tools/serve-web" --port "$port" --dir "$tmp" >"$tmp/out" 2>"$tmp/err" &
server=$!
for _ in $(seq 100); do grep -q 'the game is at' "$tmp/err" && break; sleep 0.1; done
problems=""
[[ $(cat "$tmp/err") == "serve-web: the game is at http://127.0.0.1:$port/ (Ctrl-C stops)" ]] ||
  problems="said: $(cat "$tmp/err")"$'\n'
page=$(python3 -c '
import sys, time, urllib.request
for attempt in range(5):
    try:
        print(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode()); break
    except OSError as e:
        print("fetch failed:", e); time.sleep(0.5)
' "http://127.0.0.1:$port/" 2>&1)
grep -q '<title>t</title>' <<<"$page" || problems+="nothing served at the address: $page"
check "a free port: the address, once, where the page answers" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
