# Sourced by scripts/test.sh and the CI legs.
#
# as_root COMMAND...: runs COMMAND as root: directly when this is root, through sudo when sudo
# works without a password. Returns 126 at once, running nothing, when neither can be done.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo -n "$@"
  else
    return 126
  fi
}

# install_packages NAME...: installs the Debian packages of the list that are not installed
# yet, reading the package lists only when something is missing. When that cannot be done as
# root (see as_root), prints the apt-get line to run and returns 1, installing nothing.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ! as_root true; then
    echo "Debian packages missing: ${missing[*]}" >&2
    echo "This user cannot install them (not root, and no sudo without a password). As root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update || return
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
}
