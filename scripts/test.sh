#!/usr/bin/env bash
# Installs what is missing, builds Tessaro with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# Formatting first: it takes seconds and says exactly what to mend.
bash scripts/check-format.sh
jobs=$(nproc)
cmake -S . -B build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/ci -j"$jobs"
# The real program runs headless in the end-to-end tests.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build/ci --output-on-failure -j"$jobs" --timeout 600

# The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer: frame routines are
# coroutines, which g++ has been seen to miscompile in ways only a sanitizer shows.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_BENCH=OFF \
  -DTESSARO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 900

# The fuzz targets: every kept crashing input replayed, then a bounded run of each (clang, libFuzzer).
TESSARO_FUZZ_SECONDS=${TESSARO_FUZZ_SECONDS:-20} bash scripts/fuzz.sh

# Soak runs: the game solving puzzle after puzzle under the sanitizers, and a long plain run whose
# memory must not grow.
TESSARO_SOAK_SECONDS=${TESSARO_SOAK_SECONDS:-60} bash scripts/soak.sh

# The web version, built with emscripten and played in headless chromium.
bash scripts/web-test.sh
