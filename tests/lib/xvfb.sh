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
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
# A window manager is running on the display.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# `wait_still WINDOW FILE [BEFORE]`: the window's picture in FILE once three
# captures in a row are the same (and, given BEFORE, differ from that
# picture): the screen has come to rest. Status 1 after 60 s without.
wait_still() {
  local window=$1 file=$2 before=${3:-} last="" same=0 deadline=$((SECONDS + 60)) capture
  capture=$(mktemp --suffix=.png)
  while ((SECONDS < deadline)); do
    if import -window "$window" "$capture" 2>/dev/null; then
      if [[ -n $last ]] && [[ $(compare -metric AE "$capture" "$last" null: 2>&1) == 0 ]]; then
        same=$((same + 1))
      else
        same=0
      fi
      cp "$capture" "$file"
      last=$file
      if ((same >= 2)) && { [[ -z $before ]] || [[ $(compare -metric AE "$file" "$before" null: 2>&1) != 0 ]]; }; then
        rm -f "$capture"
        return 0
      fi
    fi
    sleep 0.2
  done
  rm -f "$capture"
  return 1
}
