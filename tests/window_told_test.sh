#!/usr/bin/env bash
# The player is told on screen, not only on standard error: a window whose
# progress cannot be kept shows a notice over the game (and only that
# differs from a window that keeps it); a second copy started from the
# desktop's menu (--from-desktop, as the desktop entry starts it) shows a
# message box whose Georgian reads as Georgian (read back by OCR) and ends
# once it is closed, status 1; started from a terminal
# it ends at once with its one line. On Xvfb with a window manager. Exits
# non-zero on a failure, 77 without the window manager.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
command -v openbox >/dev/null || { echo "skipped: needs openbox (tools/setup installs it)"; exit 77; }
wm=""
holder=""
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; [[ -n $wm ]] && kill "$wm" 2>/dev/null; stop_x' EXIT
# The one line a copy says is counted: the sanitizer keeps its list of the
# known library leaks it suppressed to itself.
export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy

start_xvfb 1366x768x24
openbox --sm-disable >"$tmp/wm.log" 2>&1 &
wm=$!
wait_until 30 wm_running || { echo "FAIL: the window manager did not start: $(cat "$tmp/wm.log")"; exit 1; }

shot() { # data folder, picture: the window's inside at rest on the menu
  "$bin" --data-dir "$1" >/dev/null 2>"$tmp/err" &
  game=$!
  local window
  window=$(timeout 10 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
  [[ -n $window ]] || { echo "FAIL: no window: $(cat "$tmp/err")"; exit 1; }
  wait_still "$window" "$2" || { echo "FAIL: the window never came to rest: $(cat "$tmp/err")"; exit 1; }
  kill -TERM "$game"; wait "$game"; game=""
}
shot "$tmp/data" "$tmp/kept.png"
shot /dev/null/nowhere "$tmp/lost.png"
# The notice's band, under the top bar: canvas y 615 to 745 of ±960.
read -r w h < <(identify -format '%w %h' "$tmp/kept.png")
top=$((h * (960 - 745) / 1920)) band=$((h * 130 / 1920))
differ() { compare -metric AE "$tmp/kept.png" "$tmp/lost.png" -crop "$1" null: 2>&1 | cut -d' ' -f1; }
inside=$(differ "${w}x${band}+0+${top}")
below=$(differ "${w}x$((h / 2))+0+$((h / 2))")
check "a window that cannot keep progress shows a notice, and nothing else changes" \
  "$( ((inside > w * band / 10 && below == 0)) || echo "pixels changed: $inside in the band, $below below it")"

# A second copy on a folder the first one holds, once its first line is done.
mkfifo "$tmp/holder"
"$bin" --headless --script "$tmp/holder" --data-dir "$tmp/held" --ack >"$tmp/holder.out" 2>&1 &
holder=$!
exec 5>"$tmp/holder"
echo "frames 1" >&5
holding() { grep -qx 'ok 1' "$tmp/holder.out"; }
wait_until 60 holding || { echo "FAIL: the first copy did not start: $(cat "$tmp/holder.out")"; exit 1; }
start=$SECONDS
"$bin" --data-dir "$tmp/held" >/dev/null 2>"$tmp/second.err" &
second=$!
# It waits for the store for a while: no window of its own shows meanwhile.
shown=""
while kill -0 "$second" 2>/dev/null; do
  [[ -n $(xdotool search --onlyvisible --pid "$second" 2>/dev/null) ]] && shown=yes
  sleep 0.1
done
wait "$second"
status=$?
check "a second copy from a terminal ends with its one line, status 1" \
  "$( ((status == 1 && SECONDS - start < 20)) && [[ $(wc -l <"$tmp/second.err") -eq 1 ]] &&
    grep -q 'another copy of the game is using' "$tmp/second.err" || echo "status $status: $(cat "$tmp/second.err")")"
check "a second copy that cannot start shows no window" "${shown:+its window showed while it waited}"
import -window root "$tmp/before.png"
"$bin" --from-desktop --data-dir "$tmp/held" >/dev/null 2>"$tmp/desktop.err" &
game=$!
# The lock is waited for 2 s; then the box stays up until it is answered.
box_up() {
  kill -0 "$game" 2>/dev/null || return 0
  import -window root "$tmp/box.png" 2>/dev/null || return 1
  local drawn
  drawn=$(compare -metric AE "$tmp/before.png" "$tmp/box.png" null: 2>&1 | cut -d' ' -f1)
  ((drawn > 20000))
}
wait_until 60 box_up
problems=""
if ! kill -0 "$game" 2>/dev/null; then
  problems="it ended without waiting for a box: $(cat "$tmp/desktop.err")"
else
  import -window root "$tmp/box.png"
  drawn=$(compare -metric AE "$tmp/before.png" "$tmp/box.png" null: 2>&1 | cut -d' ' -f1)
  ((drawn > 20000)) || problems="nothing came up on the screen ($drawn pixels changed)"$'\n'
  # The box has the focus (a box that is not the game's own may carry no pid).
  box=$(xdotool getactivewindow 2>/dev/null)
  if command -v tesseract >/dev/null && tesseract --list-langs 2>/dev/null | grep -qx kat; then
    # Read as a player reads it: the Georgian line must be Georgian letters.
    import -window "$box" -resize 300% "$tmp/box-inside.png"
    read_back=$(tesseract "$tmp/box-inside.png" - -l kat+eng 2>/dev/null | tr -s ' \n' ' ')
    [[ $read_back == *"თამაში ვერ დაიწყო"*"The game cannot start"* ]] ||
      problems+="the box reads: $read_back"$'\n'
    names=$(LC_ALL=C.UTF-8 xprop -id "$box" _NET_WM_NAME)
    [[ $names == *'"სურათი"'* ]] || problems+="the box is named: $names"$'\n'
  else
    echo "skip reading the box: needs tesseract with its Georgian (tools/setup installs them)"
  fi
  xdotool key Return
  ended() { ! kill -0 "$game" 2>/dev/null; }
  wait_until 30 ended
  if kill -0 "$game" 2>/dev/null; then
    problems+="it did not end once the box was answered"
  else
    wait "$game"; status=$?; game=""
    ((status == 1)) || problems+="status $status"
  fi
fi
check "a second copy from the desktop's menu shows a message box that reads, then ends with status 1" "$problems"

echo "$passed passed, $failed failed"
((failed == 0))
