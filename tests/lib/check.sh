# Shared by the shell tests: `check NAME PROBLEMS` counts a pass when PROBLEMS
# is empty, else a failure with its first lines, in $passed and $failed.
passed=0
failed=0
check() { # name, then the problems found (empty = pass)
  local name=$1 problems=$2
  if [[ -z $problems ]]; then
    passed=$((passed + 1))
    printf 'ok   %s\n' "$name"
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n%s\n' "$name" "$(printf '%s\n' "$problems" | head -n 10 | sed 's/^/     /')"
  fi
}
