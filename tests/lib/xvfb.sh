# Sourced by the tests that run the window on an X display of their own:
# `start_xvfb WxHxD` starts Xvfb and exports DISPLAY; `stop_x` (their EXIT
# trap) stops $game and Xvfb and removes $tmp.
tmp=$(mktemp -d)
xvfb=""
game=""
stop_x() {
  [[ -n $game ]] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
start_xvfb() {
  local number
  mkfifo "$tmp/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  read -r -t 10 number <"$tmp/display" || { echo "FAIL: Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 1; }
  export DISPLAY=:$number
}
