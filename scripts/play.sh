#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tessaro -j"$(nproc)"
game=build/release/src/app/tessaro
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: the game runs under a virtual display (Xvfb), where nothing shows, until"
  echo "it is stopped (Ctrl+C). To look at it, give it an end and a screenshot, for example:"
  echo "  bash scripts/play.sh --frames 300 --screenshot /tmp/tessaro.png"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$game" "$@"
fi
exec "$game" "$@"
