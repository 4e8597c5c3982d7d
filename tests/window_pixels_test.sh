#!/usr/bin/env bash
# The window draws what the headless screenshot draws: on an X display (Xvfb),
# a window of the canvas's own size on a 6 x 6 level shows the same pixels in
# the cover grid as the runner's screenshot of the same moment, with no seam
# between the cells. Exits non-zero on a failure.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
trap stop_x EXIT

# A store at level 31 (a 6 x 6 grid), for both runs.
printf 'frames 1\n' | "$bin" --headless --script - --data-dir "$tmp/head" >/dev/null 2>&1
sqlite3 "$tmp/head/prefs.sqlite3" "INSERT OR REPLACE INTO prefs VALUES ('NumberQ', 30)"
cp -r "$tmp/head" "$tmp/window"
printf 'frames 30\nclick Play\nframes 90\nscreenshot %s\n' "$tmp/head.png" |
  "$bin" --headless --script - --data-dir "$tmp/head" --seed 1 >/dev/null 2>"$tmp/err" ||
  { echo "FAIL: no headless screenshot: $(cat "$tmp/err")"; exit 1; }

start_xvfb 1200x2000x24

export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy \
  "$bin" --data-dir "$tmp/window" --seed 1 >/dev/null 2>"$tmp/err" &
game=$!
window=$(timeout 10 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
if [[ -z $window ]]; then
  echo "FAIL: no window: $(cat "$tmp/err")"
  exit 1
fi
xdotool windowmove "$window" 0 0 windowsize "$window" 1080 1920
full_size() { [[ $(xdotool getwindowgeometry "$window" 2>/dev/null) == *"Geometry: 1080x1920"* ]]; }
wait_until 30 full_size
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu at rest at that size, before the tap.
wait_still "$window" "$tmp/menu.png"
# The play button, canvas (0, 100); then the game screen slides in. A loaded
# machine draws that slide slowly, so the grid is compared until it has come to
# rest (or a minute has passed), not at one fixed moment.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 - HEIGHT * 100 / 1920)) click 1

# The cover grid: 800 x 800 units at canvas (0, 270), the window at 1080 x 1920.
grid=800x800+140+290
problems="no screenshot of the window"
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  sleep 0.3
  import -window "$window" "$tmp/window.png" 2>/dev/null || continue
  size=$(identify -format '%wx%h' "$tmp/window.png" 2>/dev/null)
  if [[ $size != 1080x1920 ]]; then
    problems="the window was drawn at $size, not 1080x1920"
    continue
  fi
  # Shading may differ by a few levels where art is scaled; a seam of the
  # picture between cells differs by far more, along a whole row or column.
  differ=$(compare -metric AE -fuzz 10% -extract "$grid" "$tmp/window.png" "$tmp/head.png" null: 2>&1)
  if ((${differ%%.*} < 800)); then
    problems=""
    break
  fi
  problems="$differ of the grid's 640000 pixels differ"
done
check "the window's cover grid is the headless screenshot's" "$problems"

kill -TERM "$game"
wait "$game"
game=""
echo "$passed passed, $failed failed"
((failed == 0))
