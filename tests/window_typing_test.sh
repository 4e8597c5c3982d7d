#!/usr/bin/env bash
# The window takes the keyboard: on an X display (Xvfb), a click on the play
# button, the word typed on a Latin keyboard and Enter reach level 2, as the
# store then says. Exits non-zero on a failure.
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
echo "$passed passed, $failed failed"
((failed == 0))
