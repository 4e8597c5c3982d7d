#!/usr/bin/env bash
# The window front end as a user starts it: with no display it says so in one
# line and exits 1; on a display (SDL's offscreen one here) it starts, sleeps
# while nothing moves, and ends cleanly when asked to. A headless run loads
# none of the window libraries until a screenshot asks for them. Exits
# non-zero on a failure.
set -uo pipefail

bin=${SURATI:?the program to test}
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
data=$(mktemp -d)
trap 'exec 4>&-; rm -rf "$data"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib/wait.sh"

# The libraries a running program has mapped, one name a line.
libraries() { awk '$6 ~ /\.so/ {n = split($6, p, "/"); print p[n]}' "/proc/$1/maps" | sort -u; }
window_libs='libSDL2|SDL2_ttf|SDL2_image|SDL2_mixer|libfreetype|libpng|surati-window'

# Headless: none of the window's libraries, until the first screenshot.
# Each line is sent once the one before it has completed (its `ok N`).
mkfifo "$data/script"
"$bin" --headless --script "$data/script" --data-dir "$data/h" --ack >"$data/hout" 2>"$data/herr" &
pid=$!
exec 4>"$data/script"
done_line() { grep -qx "ok $1" "$data/hout"; }
echo "frames 2" >&4
wait_until 60 done_line 1 || fail "headless, the first line did not complete: $(cat "$data/herr")"
loaded=$(libraries $pid | grep -E "$window_libs")
[[ -z $loaded ]] || fail "headless, before a screenshot, it loaded: $(echo $loaded)"
libraries $pid | grep -q sqlite || fail "headless: the store's library is not among the mapped ones"
echo "screenshot $data/shot.png" >&4
wait_until 60 done_line 2 || fail "headless, the screenshot did not complete: $(cat "$data/herr")"
libraries $pid | grep -q surati-window || fail "a screenshot did not load the window module"
exec 4>&-
wait $pid || fail "the headless run with a screenshot failed: $(cat "$data/herr")"
[[ -s $data/shot.png ]] || fail "the screenshot was not written"

# No display at all.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --data-dir "$data/a" 2>&1 >/dev/null)
status=$?
[[ $status -eq 1 ]] || fail "without a display the exit status is $status, not 1"
lines=$(printf '%s\n' "$err" | wc -l)
[[ $lines -eq 1 && $err == *display* ]] || fail "without a display it said: $err"
[[ $err == *"--headless --script"* ]] || fail "without a display it does not say how to play headless: $err"

# An invisible display: the program runs its window loop. (Drawn in software:
# the GL drivers leak as they unload, which the sanitizer build would report.)
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  SDL_AUDIODRIVER=dummy "$bin" --data-dir "$data/b" >/dev/null 2>"$data/err" &
pid=$!
# The sound is loaded once the first frame is on screen.
up() { ! kill -0 $pid 2>/dev/null || libraries $pid | grep -q surati-sound; }
wait_until 60 up || fail "the sound module was not loaded after the first frame"
if ! kill -0 $pid 2>/dev/null; then
  fail "the window ended by itself: $(cat "$data/err")"
else
  ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
  hz=$(getconf CLK_TCK)
  # The menu comes to rest once what it starts with has played: 4 s at a
  # time are measured until one is quiet, for up to a minute. A busy loop
  # would use about 4 s of each; drawing every frame, a good part of it.
  for _ in $(seq 15); do
    t0=$(ticks)
    sleep 4
    t1=$(ticks)
    used=$((t1 - t0))
    (( used * 10 < hz * 4 )) && break
  done
  echo "menu at rest: $used ticks of 1/$hz s in 4 s"
  libraries $pid | grep -q surati-window || fail "the window runs without its module mapped"
  (( used * 10 < hz * 4 )) || fail "the menu at rest uses $used ticks of 1/$hz s in 4 s"
  kill -TERM $pid
  wait $pid
  status=$?
  [[ $status -eq 0 ]] || fail "closing the window ends with status $status: $(cat "$data/err")"
fi
exit $failed
