#!/usr/bin/env bash
# SIGKILL the game at seeded random moments while it saves progress; every
# restart must find a whole store holding every completed change. 100 kills
# with the release build; the sanitizer build, whose start-up is slow, takes
# 20 to check that killed and restarted runs stay clean there too. The full
# run is `tools/quality kills --full`.
set -euo pipefail
kills=100
if grep -q '^SURATI_SANITIZE:BOOL=ON' "$(dirname "$SURATI")/CMakeCache.txt" 2>/dev/null; then
    kills=20
fi
exec python3 "$SURATI_SOURCE_DIR/tools/quality" kills --kills "$kills" --seeds 7,8 --binary "$SURATI"
