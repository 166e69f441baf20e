#!/usr/bin/env bash
# Builds the web version of Tessaro into build/web/site: a folder of static files (the page, its
# script, the WebAssembly, the packed data, the manifest, the service worker and the icons) that
# plays when any static web server serves it. Safe to run again; only what changed is rebuilt.
#
#   bash scripts/web-build.sh            builds the site
#   bash scripts/web-build.sh --serve    builds it, then serves it on 127.0.0.1 and prints the
#                                        address (TESSARO_WEB_PORT, default 8080; Ctrl-C ends it)
#
# It runs scripts/web-setup.sh first (the toolchain and the C libraries, kept once built).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=0
for arg in "$@"; do
  case $arg in
    --serve) serve=1 ;;
    *) echo "usage: $0 [--serve]" >&2; exit 2 ;;
  esac
done
jobs=${TESSARO_JOBS:-$(nproc)}
web=$root/build/web
site=$web/site
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

bash scripts/web-setup.sh

# The pictures, sounds and icons are made by our own tool, which runs on this machine.
echo "web-build: assets"
cmake -S . -B "$web/host" -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$web/host" --target tessaro_assets tessaro_catalogue tessaro_assetgen -j"$jobs" >"$web/host.log" 2>&1 ||
  { tail -30 "$web/host.log"; exit 1; }
assetgen=$(find "$web/host/assets-tool" -name tessaro_assetgen -type f -perm -u+x | head -1)
mkdir -p "$site/icons"
if [ ! -f "$site/icons/icon-512.png" ] || [ "$assetgen" -nt "$site/icons/icon-512.png" ]; then
  "$assetgen" --out "$site" icons >/dev/null
fi

echo "web-build: the game (emscripten)"
emcmake cmake -S . -B "$web/wasm" -DCMAKE_BUILD_TYPE=Release -DTESSARO_WARNINGS_AS_ERRORS=ON \
  -DTESSARO_WEB_DEPS="$web/deps" -DTESSARO_WEB_ASSETS="$web/host/assets" >"$web/wasm-configure.log" 2>&1 ||
  { tail -30 "$web/wasm-configure.log"; exit 1; }
cmake --build "$web/wasm" --target tessaro -j"$jobs" >"$web/wasm.log" 2>&1 || { grep -E "error|Error" -A3 "$web/wasm.log" | head -60; exit 1; }

out=$web/wasm/src/app
for f in tessaro.js tessaro.wasm tessaro.data; do
  cmp -s "$out/$f" "$site/$f" 2>/dev/null || cp "$out/$f" "$site/$f"
done
cp web/index.html web/manifest.webmanifest "$site/"
# The service worker's cache is named after what it caches, so a new build replaces the old copy.
version=$(cat "$site/tessaro.js" "$site/tessaro.wasm" "$site/tessaro.data" web/index.html | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/sw.js >"$site/sw.js"

# What a player downloads on the first visit, as a server that compresses would send it.
total=0
total_gz=0
for f in index.html tessaro.js tessaro.wasm tessaro.data manifest.webmanifest sw.js icons/icon-192.png icons/icon-512.png; do
  size=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total=$((total + size))
  total_gz=$((total_gz + gz))
done
printf 'web-build: site in %s: %s bytes, %s gzipped\n' "$site" "$total" "$total_gz" | tee "$web/size.txt"

if [ "$serve" -eq 1 ]; then
  port=${TESSARO_WEB_PORT:-8080}
  echo "Tessaro is served at http://127.0.0.1:$port/ (Ctrl-C ends it)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
