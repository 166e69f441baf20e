#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tessaro -j"$(nproc)"
game=build/release/src/app/tessaro
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: starting the game under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$game" "$@"
fi
exec "$game" "$@"
