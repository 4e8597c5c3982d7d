#!/usr/bin/env bash
# The window takes the keyboard: on an X display (Xvfb), a click on the play
# button, the word typed on a Latin keyboard and Enter reach level 2, as the
# store then says; keys alone open a cell, and the focus goes on from it to
# the next. Exits non-zero on a failure.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
trap stop_x EXIT

start_xvfb 1280x1024x24

# Drawn in software, without sound: nothing here needs more. The sanitizer
# build hears nothing of the desktop libraries' own allocations.
export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy \
  "$bin" --data-dir "$tmp/data" >/dev/null 2>"$tmp/err" &
game=$!
window=$(timeout 10 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
if [[ -z $window ]]; then
  echo "FAIL: no window: $(cat "$tmp/err")"
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
# The play button's centre, canvas (0, 100), in a window of half the canvas's size.
# The pauses let the board and then the banner slide in, with room for a busy machine.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 - HEIGHT * 100 / 1920)) click 1
sleep 1.5
xdotool type --delay 60 broweuli
sleep 1.5
xdotool key Return
stored() { sqlite3 "$tmp/data/prefs.sqlite3" "SELECT value FROM prefs WHERE key = '$1'" 2>/dev/null; }
for _ in $(seq 50); do
  level=$(stored NumberQ)
  [[ $level == 1 ]] && break
  sleep 0.2
done
check "the word typed in the window and Enter reach level 2" \
  "$([[ $level == 1 ]] || echo "stored level index: '$level'; $(head -c 300 "$tmp/err")")"

kill -TERM "$game"
wait "$game"
status=$?
game=""
check "the window then closes cleanly" "$([[ $status -eq 0 ]] || echo "status $status: $(cat "$tmp/err")")"

# Keys alone, on a new game: Enter starts it, Tab Tab Tab reaches the first
# cover cell and Space opens it; the focus goes on to the next cell, so Tab
# then Enter open the third (and do not go back to the menu).
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy \
  "$bin" --data-dir "$tmp/keys" >/dev/null 2>"$tmp/err" &
game=$!
window=$(timeout 10 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
[[ -n $window ]] || { echo "FAIL: no window: $(cat "$tmp/err")"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key Return
sleep 1.5
xdotool key --delay 150 Tab Tab Tab space Tab Return
keys() { sqlite3 "$tmp/keys/prefs.sqlite3" "SELECT group_concat(key || '=' || value, ' ') FROM
  (SELECT key, value FROM prefs WHERE key IN ('ClickVandak', 'Kletka0', 'Kletka1', 'Kletka2') ORDER BY key)" 2>/dev/null; }
for _ in $(seq 50); do
  got=$(keys)
  [[ $got == "ClickVandak=3 Kletka0=0 Kletka2=0" ]] && break
  sleep 0.2
done
check "after Space opens a cell the focus is on the next one: Tab, Enter open the third" \
  "$([[ $got == "ClickVandak=3 Kletka0=0 Kletka2=0" ]] || echo "stored: $got; $(head -c 300 "$tmp/err")")"
kill -TERM "$game"
wait "$game"
game=""
echo "$passed passed, $failed failed"
((failed == 0))
