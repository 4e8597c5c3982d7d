#!/usr/bin/env bash
# The window fits the screen: on an X display (Xvfb, with a window manager
# that frames it) of 1366 x 768 and of 3840 x 2160 it opens at the largest
# 9:16 size whose frame the screen holds, whole on it; F11 and Alt+Enter
# take it to full screen and back; the next start opens it where the
# player left it, at the size they gave it, and one left in full screen
# comes back there out of it; the desktop reads its name in Georgian.
# Exits non-zero on a failure, 77 without the window manager.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
trap stop_x EXIT
export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
command -v openbox >/dev/null && command -v xwininfo >/dev/null ||
  { echo "skipped: needs openbox and xwininfo (tools/setup installs them)"; exit 77; }
wm=""
trap '[[ -n $wm ]] && kill "$wm" 2>/dev/null; stop_x' EXIT

window=""
open_game() { # data folder
  "$bin" --data-dir "$1" >/dev/null 2>>"$tmp/err" &
  game=$!
  window=$(timeout 10 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
  [[ -n $window ]] || { echo "FAIL: no window: $(cat "$tmp/err")"; exit 1; }
  # Framed by the window manager: its extents are known.
  wait_until 30 framed || { echo "FAIL: the window manager never framed the window"; exit 1; }
}
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
# SDL hears SIGTERM as the window being closed.
close_game() { kill -TERM "$game"; wait "$game"; game=""; }
inside() { # X Y WIDTH HEIGHT of the inside now
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
sized() { local a b w h; read -r a b w h < <(inside); [[ $w == "$1" && $h == "$2" ]]; }
is_at() { [[ $(inside) == "$1" ]]; }
geometry() { # prints X Y WIDTH HEIGHT of the inside, once it is WANT (or 30 s have passed), else once it has settled
  local want=${1:-} last="" now same=0
  if [[ -n $want ]]; then
    wait_until 30 is_at "$want"
    inside
    return
  fi
  for _ in $(seq 150); do
    now=$(inside)
    if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0; fi
    ((same >= 5)) && break
    last=$now
    sleep 0.2
  done
  echo "$now"
}

for screen in 1366x768 3840x2160; do
  sw=${screen%x*} sh=${screen#*x}
  start_xvfb "${screen}x24"
  openbox --sm-disable >"$tmp/wm.log" 2>&1 &
  wm=$!
  wait_until 30 wm_running || { echo "FAIL: the window manager did not start: $(cat "$tmp/wm.log")"; exit 1; }
  open_game "$tmp/data-$sw"
  # The frame's left, right, top and bottom.
  IFS=', ' read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
  want_h=$((sh - ft - fb))
  want_w=$((want_h * 9 / 16))
  # Its size once it has it; where it stands once it stops moving.
  wait_until 30 sized "$want_w" "$want_h"
  read -r x y w h < <(geometry)
  check "at $screen the window opens at ${want_w}x${want_h}, its frame whole on the screen" \
    "$( ((w == want_w && h == want_h && x - fl >= 0 && y - ft >= 0 && x + w + fr <= sw &&
      y + h + fb <= sh)) || echo "at $x,$y ${w}x${h}, frame $fl $fr $ft $fb")"
  if [[ $screen == 1366x768 ]]; then
    problems=""
    # Keys as a keyboard sends them (XTEST), to the window under the pointer.
    xdotool mousemove $((x + w / 2)) $((y + 10))
    for key in F11 alt+Return; do
      xdotool key "$key"
      read -r fx fy fw fh < <(geometry "0 0 $sw $sh")
      ((fx == 0 && fy == 0 && fw == sw && fh == sh)) || problems+="$key: at $fx,$fy ${fw}x${fh}, not full screen"$'\n'
      xdotool key "$key"
      read -r bx by bw bh < <(geometry "$x $y $w $h")
      [[ "$bx $by $bw $bh" == "$x $y $w $h" ]] || problems+="$key again: at $bx,$by ${bw}x${bh}"$'\n'
    done
    check "F11 and Alt+Enter take the window to full screen and back" "$problems"
    xdotool windowsize "$window" 360 640 windowmove "$window" 120 60
    wait_until 30 sized 360 640
    read -r mx my mw mh < <(geometry)
    close_game
    open_game "$tmp/data-$sw"
    read -r x y w h < <(geometry "$mx $my $mw $mh")
    check "the next start opens where the window was left ($mx,$my ${mw}x${mh})" \
      "$([[ "$x $y $w $h" == "$mx $my $mw $mh" && $mw == 360 ]] || echo "at $x,$y ${w}x${h}")"
    # Left in full screen, it starts in full screen; out of it, it is back
    # where it was, not a title bar lower.
    xdotool mousemove $((x + w / 2)) $((y + 10)) key F11
    geometry "0 0 $sw $sh" >/dev/null
    close_game
    open_game "$tmp/data-$sw"
    read -r fx fy fw fh < <(geometry "0 0 $sw $sh")
    xdotool key F11
    read -r bx by bw bh < <(geometry "$mx $my $mw $mh")
    check "started in full screen, F11 takes it back to $mx,$my ${mw}x${mh}" \
      "$( ((fw == sw && fh == sh)) && [[ "$bx $by $bw $bh" == "$mx $my $mw $mh" ]] ||
        echo "started at $fx,$fy ${fw}x${fh}, then at $bx,$by ${bw}x${bh}")"
    # The task bar and the window list show the game's name, whatever the locale.
    names=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME WM_NAME)
    check "the window is named სურათი for the desktop" \
      "$([[ $names == *'_NET_WM_NAME(UTF8_STRING) = "სურათი"'* && $names == *'WM_NAME(UTF8_STRING) = "სურათი"'* ]] ||
        echo "$names")"
  fi
  close_game
  kill "$wm"; wait "$wm" 2>/dev/null; wm=""
  kill "$xvfb"; wait "$xvfb" 2>/dev/null; xvfb=""
  rm -f "$tmp/display"
done

echo "$passed passed, $failed failed"
((failed == 0))
