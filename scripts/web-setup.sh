#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten, chromium and node/npm for the browser tests) and
# builds the C libraries the game links with (SDL2, FreeType and SDL2_ttf, SDL2_mixer with WAV,
# SQLite) from Debian's source packages into build/web/deps. Safe to run again: what is installed
# or built already is kept (each library leaves a stamp in build/web/deps/stamps).
#
# The sources come through apt-get with a source list of our own, in build/web/deps/apt: the
# machine's apt configuration is not changed. The archive address is the one the machine's own apt
# sources name.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web/deps
prefix=$deps/prefix
src=$deps/src
stamps=$deps/stamps
jobs=${TESSARO_JOBS:-$(nproc)}
mkdir -p "$prefix" "$src" "$stamps"

# --- Debian packages -------------------------------------------------------------------------
# shellcheck source=lib/packages.sh
. scripts/lib/packages.sh
packages=(emscripten chromium nodejs python3 tcl dpkg-dev xz-utils bzip2 ca-certificates)
command -v npm >/dev/null 2>&1 || packages+=(npm)
install_missing_packages "${packages[@]}"

# emcc looks for acorn among node's modules: Debian's place for them.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- Sources from Debian ---------------------------------------------------------------------
# The archive address of the machine's own apt sources (deb822 or one-line form), main suite.
archive_uri() {
  local f uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk 'tolower($1)=="uris:" {print $2; exit}' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1=="deb" {for (i=2;i<=NF;i++) if ($i !~ /^\[/ && $i !~ /\]$/) {print $i; exit}}' "$f" | grep -v security | head -1)
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}

apt_dir=$deps/apt
apt_opts=()
prepare_apt() {
  [ ${#apt_opts[@]} -gt 0 ] && return
  local uri suite
  uri=$(archive_uri)
  if [ -z "$uri" ]; then
    echo "web-setup: no archive address found in the machine's apt sources" >&2
    exit 1
  fi
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb-src $uri $suite main" >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  if [ -z "$(ls "$apt_dir/lists" 2>/dev/null | grep -i sources)" ]; then
    apt-get "${apt_opts[@]}" update -qq
  fi
}

# Unpacks Debian's source package $1 under $src and prints its folder.
fetch_source() {
  local name=$1 dir
  dir=$(ls -d "$src/$name"-*/ 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    prepare_apt
    (cd "$src" && apt-get "${apt_opts[@]}" source -qq --download-only "$name" >/dev/null)
    local dsc
    dsc=$(ls "$src/${name}"_*.dsc | head -1)
    (cd "$src" && dpkg-source --no-check -x "$dsc" >/dev/null)
    dir=$(ls -d "$src/$name"-*/ | head -1)
  fi
  echo "${dir%/}"
}

done_stamp() { [ -f "$stamps/$1" ]; }
mark_done() { touch "$stamps/$1"; }

cmake_lib() {  # source folder, build folder, extra options...
  local s=$1 b=$2
  shift 2
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 ||
    { tail -40 "$b.log"; exit 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -40 "$b.log"; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -40 "$b.log"; exit 1; }
}

if ! done_stamp sdl2; then
  echo "web-setup: SDL2"
  s=$(fetch_source libsdl2)
  cmake_lib "$s" "$deps/build-sdl2" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF
  mark_done sdl2
fi

if ! done_stamp zlib; then
  echo "web-setup: zlib"
  s=$(fetch_source zlib)
  # Its CMake project wants Windows files that Debian's source leaves out: the sources directly.
  mkdir -p "$deps/build-zlib"
  # (zlib's own CMake run renames zconf.h; a folder left by one gets it back.)
  [ -f "$s/zconf.h" ] || cp "$s/zconf.h.included" "$s/zconf.h"
  objects=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc -O2 -c "$s/$c.c" -o "$deps/build-zlib/$c.o" -DHAVE_UNISTD_H -DHAVE_STDARG_H
    objects+=("$deps/build-zlib/$c.o")
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "${objects[@]}"
  cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
  mark_done zlib
fi

if ! done_stamp freetype-zlib; then
  echo "web-setup: FreeType"
  s=$(fetch_source freetype)
  # Over our zlib: without one FreeType compiles in a copy of its own, which clashes with it.
  rm -rf "$deps/build-freetype"
  cmake_lib "$s" "$deps/build-freetype" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
  mark_done freetype-zlib
fi

if ! done_stamp sdl2_ttf-zlib; then
  echo "web-setup: SDL2_ttf"
  s=$(fetch_source libsdl2-ttf)
  cmake_lib "$s" "$deps/build-sdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  mark_done sdl2_ttf-zlib
fi

if ! done_stamp sdl2_mixer; then
  echo "web-setup: SDL2_mixer"
  s=$(fetch_source libsdl2-mixer)
  # Every sound of the game is a WAV file: no decoder libraries beyond SDL_mixer's own.
  cmake_lib "$s" "$deps/build-sdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  mark_done sdl2_mixer
fi

if ! done_stamp libpng; then
  echo "web-setup: libpng"
  s=$(fetch_source libpng1.6)
  cmake_lib "$s" "$deps/build-libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"
  mark_done libpng
fi

if ! done_stamp libjpeg-turbo; then
  echo "web-setup: libjpeg-turbo"
  s=$(fetch_source libjpeg-turbo)
  # No SIMD: its assembly is for real processors. The type sizes are given: its probes misread them.
  cmake_lib "$s" "$deps/build-libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 \
    -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  mark_done libjpeg-turbo
fi

if ! done_stamp sqlite; then
  echo "web-setup: SQLite"
  s=$(fetch_source sqlite3)
  # The amalgamation is made on the host (it needs tcl), then compiled for the browser.
  if [ ! -f "$s/sqlite3.c" ]; then
    (cd "$s" && ./configure >"$deps/sqlite-configure.log" 2>&1 && make -j"$jobs" sqlite3.c >>"$deps/sqlite-configure.log" 2>&1) ||
      { tail -30 "$deps/sqlite-configure.log"; exit 1; }
  fi
  mkdir -p "$deps/build-sqlite" "$prefix/include" "$prefix/lib"
  emcc -O2 -c "$s/sqlite3.c" -o "$deps/build-sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/build-sqlite/sqlite3.o"
  cp "$s/sqlite3.h" "$s/sqlite3ext.h" "$prefix/include/"
  mark_done sqlite
fi

# Header-only libraries from the machine's Debian packages, through a folder of links: /usr/include
# itself must not be on emcc's path (glibc's headers would come in).
bash scripts/install-deps.sh >/dev/null
headers=$deps/host-headers
mkdir -p "$headers"
for h in glm nlohmann stb; do
  [ -e "$headers/$h" ] || ln -s "/usr/include/$h" "$headers/$h"
done

# --- The browser tests' driver ---------------------------------------------------------------
# puppeteer-core drives Debian's chromium (it downloads no browser). Its version must run on the
# machine's node: 24.x runs on node 18 and 20, 26.x wants node 22.12.
if [ ! -d "$root/build/web/node_modules/puppeteer-core" ]; then
  echo "web-setup: puppeteer-core"
  mkdir -p "$root/build/web"
  cp tests/browser/package.json "$root/build/web/package.json"
  (cd "$root/build/web" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
echo "web-setup: ready (libraries in $prefix)"
