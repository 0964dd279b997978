# Shared by the receiver scripts (sourced): where things go, the packages, the Debian mirror.
# The roots and the cross-build live under build-receiver/ of the checkout (ignored by git).

RECEIVER_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CHECKOUT=$(cd "$RECEIVER_TOOLS/../.." && pwd)
WORK="$CHECKOUT/build-receiver"

# Packages of a root: the suite's programs and Python packages, binutils and g++ with Python's
# headers for the built-library tests and the armhf cross-build, Python's documentation for the
# stable-ABI list.
ROOT_PACKAGES="python3 python3-pytest python3-requests python3-pil python3-chardet python3-doc
libuchardet0 unzip p7zip-full mediainfo tar coreutils util-linux mount binutils g++ python3-dev"

# Packages this machine needs to make and enter the roots and to cross-build.
HOST_PACKAGES="mmdebstrap arch-test qemu-user-static g++-arm-linux-gnueabihf"

die() { echo "$*" >&2; exit 1; }

# The Debian mirror that this machine's own apt sources name (the first one with a "main"
# component that is not the security archive).
debian_mirror() {
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
      /^URIs:/ { uri = $2 } /^Suites:/ { suites = $0 }
      /^Components:/ && / main/ && suites !~ /-security/ && uri != "" { print uri; exit }
      /^$/ { uri = ""; suites = "" }')
  if [ -z "$uri" ]; then
    uri=$(grep -hE '^deb[[:space:]]' /etc/apt/sources.list 2>/dev/null |
          grep -v -- '-security' | sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' | awk '{ print $1; exit }')
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# Parallel jobs of a build (the machine is shared).
BUILD_JOBS=${BUILD_JOBS:-6}
