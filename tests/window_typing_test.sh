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
wait_still "$window" "$tmp/menu.png" || { echo "FAIL: the menu never came to rest"; exit 1; }
# The play button's centre, canvas (0, 100), in a window of half the canvas's size.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 - HEIGHT * 100 / 1920)) click 1
# A key is the tap it stands for: the board must be in place before the word is typed.
wait_still "$window" "$tmp/board.png" "$tmp/menu.png" || { echo "FAIL: the board never came to rest"; exit 1; }
xdotool type --delay 60 broweuli
stored() { sqlite3 "$tmp/data/prefs.sqlite3" "SELECT value FROM prefs WHERE key = '$1'" 2>/dev/null; }
advanced() { [[ $(stored NumberQ) == 1 ]]; }
# Enter does nothing until the banner has brought the advance button in, so
# it is pressed again until the store says level 2 (or a minute has passed).
level=""
for _ in $(seq 30); do
  xdotool key Return
  wait_until 2 advanced && break
done
level=$(stored NumberQ)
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
wait_still "$window" "$tmp/keys-menu.png" || { echo "FAIL: the menu never came to rest"; exit 1; }
xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key Return
wait_still "$window" "$tmp/keys-board.png" "$tmp/keys-menu.png" ||
  { echo "FAIL: the board never came to rest"; exit 1; }
xdotool key --delay 150 Tab Tab Tab space Tab Return
keys() { sqlite3 "$tmp/keys/prefs.sqlite3" "SELECT group_concat(key || '=' || value, ' ') FROM
  (SELECT key, value FROM prefs WHERE key IN ('ClickVandak', 'Kletka0', 'Kletka1', 'Kletka2') ORDER BY key)" 2>/dev/null; }
for _ in $(seq 300); do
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
