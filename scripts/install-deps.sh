#!/usr/bin/env bash
# Installs the Debian packages Tessaro needs, when any is missing. Safe to run again: it does
# nothing when everything is present.
#
#   bash scripts/install-deps.sh          what building and playing the game needs
#   bash scripts/install-deps.sh test     that, and what the tests, the fuzzing, the benchmarks and
#                                         the format check need (and a decimal-comma locale)
set -euo pipefail
purpose=${1:-play}

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libstb-dev libsqlite3-dev libcurl4-openssl-dev
  libglm-dev nlohmann-json3-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev
  fonts-dejavu-core xvfb xauth
)
case "$purpose" in
  play) ;;
  test)
    packages+=(
      git libgtest-dev libgmock-dev libbenchmark-dev
      clang libclang-rt-14-dev clang-format-14 locales
    )
    ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

# shellcheck source=lib/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/packages.sh"
install_missing_packages "${packages[@]}"

# A decimal-comma locale for the tests of numbers stored as text.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ -f /etc/locale.gen ]; then
    "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
  fi
fi
