#!/usr/bin/env bash
# SIGKILL the game at 100 seeded random moments while it saves progress;
# every restart must find a whole store holding every completed change.
# The full run is `tools/quality kills --full`.
set -euo pipefail
exec python3 "$SURATI_SOURCE_DIR/tools/quality" kills --kills 100 --seeds 7,8 --binary "$SURATI"
