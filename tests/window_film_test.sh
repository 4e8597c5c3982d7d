#!/usr/bin/env bash
# Every frame the window presents, as the window drew it (SURATI_FILM), over
# a session played with the mouse and the keys on an X display (Xvfb): the
# menu into the game, a cell opened, letters typed and one given back, the
# word, the advance to level 2, the hint panel in and out, and back to the
# menu; on a tall phone's shape, a wide window and a square one; and the
# last level's advance to the victory screen in the wide one. On every
# frame every pixel belongs to some screen's art: the film draws what no step
# covers in magenta, and no frame may show it. Exits non-zero on a failure.
set -uo pipefail
bin=${SURATI:?the program to test}
source "${SURATI_SOURCE_DIR:?the source tree}/tests/lib/check.sh"
source "$SURATI_SOURCE_DIR/tests/lib/xvfb.sh"
trap stop_x EXIT

start_xvfb 1280x1024x24
export LSAN_OPTIONS="suppressions=$SURATI_SOURCE_DIR/tests/lib/lsan-desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy

stored() { sqlite3 "$tmp/$shape/data/prefs.sqlite3" "SELECT value FROM prefs WHERE key = '$1'" 2>/dev/null; }
filmed() { wc -l <"$film/frames.txt" 2>/dev/null || echo 0; }
# At rest the window presents nothing new: the film has not grown over a second.
rests() {
  local before
  before=$(filmed)
  sleep 1
  [[ $(filmed) == "$before" ]]
}
# The window's pixel under canvas point (X, Y): the canvas is fitted whole
# into the window, centred (origin at the canvas's centre, y up).
click_canvas() { # x y
  read -r px py < <(awk -v w="$W" -v h="$H" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 1080; if (h / 1920 < s) s = h / 1920
    printf "%d %d\n", w / 2 + x * s, h / 2 - y * s }')
  xdotool mousemove "$px" "$py" click 1
}
# Clicks canvas (X, Y) every second until `until` holds, for up to 60 s.
click_until() { # x y test...
  local x=$1 y=$2
  shift 2
  for _ in $(seq 60); do
    click_canvas "$x" "$y"
    wait_until 1 "$@" && return 0
  done
  return 1
}
opened() { [[ $(stored ClickVandak) == 4 ]]; }
advanced() { [[ $(stored NumberQ) == 1 ]]; }
menu_again() { [[ $(filmed) -gt $at_level2 ]] && rests; }

paid() { [[ $(stored Almaz) == 2 ]]; }

open_window() {
  SURATI_FILM=$film "$bin" --data-dir "$tmp/$shape/data" --seed 1 >/dev/null 2>"$tmp/$shape.err" &
  game=$!
  window=$(timeout 20 xdotool search --sync --pid "$game" 2>/dev/null | tail -n 1)
  [[ -n $window ]] || { echo "FAIL: no window: $(cat "$tmp/$shape.err")"; exit 1; }
  xdotool windowmove "$window" 0 0 windowsize "$window" "$W" "$H"
}
close_window() {
  kill -TERM "$game"
  wait "$game"
  game=""
}
# Every frame of the film: no pixel that no screen covers.
check_film() { # what
  local frames gaps
  frames=$(ls "$film"/*.png 2>/dev/null | wc -l)
  ((frames >= 60)) || problems+="only $frames frames filmed; "
  # Magenta, or a blend of it at a gap's edge, on any frame.
  gaps=$(ls "$film"/*.png | xargs -P 4 -I{} convert {} -alpha off -fuzz 12% \
    -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
    -format '%f %[fx:round(mean*w*h)]\n' info: 2>/dev/null | awk '$2 > 0' | sort)
  [[ -z $gaps ]] || problems+="frames with pixels no screen covers (frame, pixels): $(echo "$gaps" | head -n 5 | tr '\n' ' ')"
  # SURATI_KEEP_FILM=FOLDER keeps the frames there, to look at.
  [[ -n ${SURATI_KEEP_FILM:-} ]] && mkdir -p "$SURATI_KEEP_FILM" && cp -r "$film" "$SURATI_KEEP_FILM/$shape" &&
    cp "$tmp/$shape.err" "$SURATI_KEEP_FILM/$shape/stderr"
  check "$shape: every presented frame of $1 is covered by the game's screens ($frames frames)" "$problems"
}

# The window on the store in $tmp/SHAPE/data, from the menu at rest into the
# game: Play, canvas (0, 100), until the board has slid in under it and the
# cell there has opened.
into_game() { # shape WxH
  shape=$1 W=${2%x*} H=${2#*x}
  film=$tmp/$shape/film
  open_window
  problems=""
  wait_until 60 rests || problems+="the menu never came to rest; "
  click_until 0 100 opened || problems+="no cell opened; "
  wait_until 60 rests
}

session() { # shape WxH
  into_game "$@"
  # Three letters, the last given back, then the rest of the word; typed
  # again should a slow machine have let a letter fall while the board moved.
  for _ in 1 2 3; do
    xdotool type --delay 60 bro
    wait_until 30 rests
    xdotool key BackSpace
    wait_until 30 rests
    xdotool type --delay 60 oweuli
    wait_until 30 rests
    click_until 0 -717 advanced && break
    xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  done
  advanced || problems+="level 2 was never stored; "
  wait_until 60 rests
  # The hint panel in and out: its button, canvas (400, -248); its close, (-420, 500).
  click_canvas 400 -248
  wait_until 30 rests
  click_canvas -420 500
  wait_until 30 rests
  at_level2=$(filmed)
  xdotool key Escape
  wait_until 30 menu_again || problems+="no way back to the menu; "
  close_window
  check_film "a session"
}

# The last level solved and the way to the victory screen.
victory() { # shape WxH
  printf 'frames 1\n' | "$bin" --headless --script - --data-dir "$tmp/$1/data" >/dev/null 2>&1
  sqlite3 "$tmp/$1/data/prefs.sqlite3" "INSERT OR REPLACE INTO prefs VALUES ('NumberQ', 414), ('Almaz', 0)"
  into_game "$@"
  for _ in 1 2 3; do
    xdotool type --delay 60 selapi
    wait_until 30 rests
    click_until 0 -717 paid && break
    xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  done
  paid || problems+="the last level's prize was never stored; "
  wait_until 60 rests
  close_window
  check_film "the way to the victory"
}

session "tall phone" 360x780
session "wide window" 800x450
session "square window" 500x500
victory "wide window, level 415" 800x450
echo "$passed passed, $failed failed"
((failed == 0))
