# Sourced by the shell tests that wait on the game's state.
# `wait_until SECONDS COMMAND...` runs COMMAND every 0.1 s until it succeeds;
# status 1 once SECONDS have passed without. The deadlines are for a slow,
# shared machine: a fast one never waits them out.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
