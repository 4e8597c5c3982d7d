#!/usr/bin/env bash
# The notice that progress cannot be kept says only what happened: on an X
# display (Xvfb), a window that plays level 1 with the mouse (a cover cell,
# the word, the advance) never shows it while every change is stored; once
# the disk under its store is full, the next change brings it up. The store's
# folder is a small file system of the game's own (a mount namespace), so the
# disk can be filled under it. Exits non-zero on a failure, 77 where no such
# namespace can be made.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
trap stop_x EXIT

mkdir -p "$tmp/disk"
{ unshare -rm true && command -v nsenter; } >/dev/null 2>&1 || { echo "skipped: cannot make a mount namespace here"; exit 77; }

start_xvfb 1280x1024x24
export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy

# Starts a window on a store in a 4 MB file system of its own.
open_game() {
  # shellcheck disable=SC2016
  unshare -rm sh -c 'mount -t tmpfs -o size=4m tmpfs "$1" && exec "$2" --data-dir "$1/data" --seed 1' \
    sh "$tmp/disk" "$bin" >/dev/null 2>"$tmp/err" &
  game=$!
  window=$(timeout 20 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
  [[ -n $window ]] || { echo "FAIL: no window: $(cat "$tmp/err")"; exit 1; }
  # Half the canvas's size: a canvas unit is half a pixel.
  xdotool windowmove "$window" 0 0 windowsize "$window" 540 960
  disk=/proc/$game/root$tmp/disk
}
close_game() {
  kill -TERM "$game"
  wait "$game"
  game=""
}
# Read where the game sees its folder (the store resolves links, so a path
# through /proc would lead it outside the namespace).
stored() {
  nsenter -t "$game" -U -m --preserve-credentials \
    sqlite3 "$tmp/disk/data/prefs.sqlite3" "SELECT value FROM prefs WHERE key = '$1'" 2>/dev/null
}

# Whether the notice shows: its dark plate (the theme's 20, 24, 40 at 0.94)
# fills its band under the top bar, canvas y 615 to 745, where no screen of
# the game is that dark.
noticed() {
  import -window "$window" "$tmp/shot.png" 2>/dev/null || return 1
  local dark
  dark=$(convert "$tmp/shot.png" -crop 500x65+20+107 +repage \
    -fx '(abs(r*255-21)<12 && abs(g*255-25)<12 && abs(b*255-40)<12) ? 1 : 0' \
    -format '%[fx:mean]' info: 2>/dev/null)
  [[ -n $dark ]] && awk -v d="$dark" 'BEGIN { exit !(d > 0.5) }'
}
# Clicks canvas (X, Y) every half second until `until` holds, for up to 30 s;
# after each click the window is looked at for the notice.
seen=""
click_until() { # x y test...
  local x=$1 y=$2
  shift 2
  for _ in $(seq 60); do
    xdotool mousemove $((270 + x / 2)) $((480 - y / 2)) click 1
    sleep 0.5
    noticed && seen+="after clicking ($x, $y); "
    "$@" && return 0
  done
  return 1
}
opened() { [[ $(stored ClickVandak) == 4 ]]; }
advanced() { [[ $(stored NumberQ) == 1 ]]; }
# Clicks the advance button, canvas (0, -717), every half second until the
# store holds level 2, for up to `tries` clicks.
advance() { # tries
  for _ in $(seq "$1"); do
    xdotool mousemove 270 838 click 1
    sleep 0.5
    noticed && seen+="while the level was solved; "
    advanced && return 0
  done
  return 1
}
# The word typed: a key taps its tile where it is, so on a machine slow
# enough that the board was still sliding in, letters can fall off the
# canvas; then the slots are emptied and the word typed again.
solved() {
  for _ in 1 2 3 4 5; do
    xdotool type --delay 30 broweuli
    advance 10 && return 0
    xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  done
  return 1
}

open_game
problems=""
# The play button, canvas (0, 100), clicked until the board has slid in under
# it and the cell there has opened.
click_until 0 100 opened || problems+="no cell opened (openings: '$(stored ClickVandak)'); "
solved || problems+="level 2 was never stored (level index: '$(stored NumberQ)'); "
# Level 2 at rest, looked at a few times.
for _ in 1 2 3 4; do
  sleep 0.5
  noticed && seen+="on level 2; "
done
check "a level played with the mouse, every change stored, shows no notice" \
  "$problems${seen:+the notice showed $seen}"
close_game

# A new game whose disk fills up once it has started: Play, then the first
# cell the player opens, which cannot be stored.
open_game
for _ in $(seq 600); do [[ $(stored ClickVandak) == 5 ]] && break; sleep 0.1; done
dd if=/dev/zero of="$disk/fill" bs=64k 2>/dev/null
shown=""
for _ in $(seq 240); do
  xdotool mousemove 270 430 click 1
  sleep 0.25
  if noticed; then
    shown=yes
    break
  fi
done
check "with the disk full, the first change that cannot be stored brings the notice up" \
  "$([[ -n $shown ]] || echo "no notice in 60 s; openings stored: '$(stored ClickVandak)'; $(head -c 300 "$tmp/err")")"
close_game
echo "$passed passed, $failed failed"
((failed == 0))
