# Installing Debian packages, shared by the set-up scripts (sourced, not run). Works as root or
# through sudo, and asks nothing: the scripts also run with no terminal and no standard input.

# The prefix for commands that need root: nothing as root, else sudo.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# install_missing_packages NAME...: installs those of the named packages that are not installed
# yet, and does nothing when all are.
install_missing_packages() {
  local p missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  # Given through env so that it reaches apt-get behind sudo too, which drops the caller's
  # environment. Without --no-install-recommends emscripten brings dozens of unrelated packages.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" </dev/null
}
