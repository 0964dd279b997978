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

# The Debian architectures of the roots and cross-builds. For each: the GNU triplet of its
# compiler and of Debian's multiarch folders, the qemu-user machine that runs its programs here
# (none for amd64, this machine's own), and the Debian release of its root: trixie's Python is
# 3.13, the receivers'; trixie has no mipsel, whose last release is bookworm (Python 3.11, the
# oldest the stable ABI of the modules loads in).
ARCHES="amd64 armhf arm64 mipsel"
arch_known() { case " $ARCHES " in *" ${1:-none} "*) return 0 ;; *) return 1 ;; esac; }
arch_triplet() {
  case "$1" in amd64) echo x86_64-linux-gnu ;; armhf) echo arm-linux-gnueabihf ;;
               arm64) echo aarch64-linux-gnu ;; mipsel) echo mipsel-linux-gnu ;; esac
}
arch_qemu() { case "$1" in armhf) echo arm ;; arm64) echo aarch64 ;; mipsel) echo mipsel ;; esac; }
arch_suite() { case "$1" in mipsel) echo bookworm ;; *) echo trixie ;; esac; }

die() { echo "$*" >&2; exit 1; }

# Whether "/" is a mount point as this process sees it: not in a chroot of a plain folder.
root_is_mount_point() { awk '$5 == "/" { found = 1 } END { exit !found }' /proc/self/mountinfo 2>/dev/null; }

# Nothing where a private mount namespace can be made here, else why not and the cure (a line).
mount_namespace_problem() {
  local said
  said=$(unshare --mount --propagation private true 2>&1) && return 0
  case "$said" in
    *"cannot change root filesystem propagation"*)
      echo "no private mount namespace can be made ($said): / is not a mount point, as in a chroot of a" \
           "plain folder; make the root a mount point before entering it (mount --bind ROOT ROOT, then chroot ROOT)" ;;
    *) echo "no private mount namespace can be made here ($said)" ;;
  esac
}

# Nothing where foreign programs can be run here (emulate), else why not (a line).
emulation_problem() {
  local problem
  problem=$(user_namespace_problem)
  if [ -n "$problem" ]; then
    echo "$problem"
  elif ! unshare --user --map-root-user --mount \
         sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null; then
    echo "this kernel ($(uname -r)) cannot mount a binfmt_misc in a user namespace (Linux 6.7 or later can)"
  fi
}

# Nothing where a user namespace can be made here, else why not and the cure (a line).
user_namespace_problem() {
  local said
  said=$(unshare --user --map-root-user true 2>&1) && return 0
  if ! root_is_mount_point; then
    echo "no user namespace can be made ($said): this runs in a chroot, where the kernel makes none;" \
         "enter the root with pivot_root in a mount namespace of its own (systemd-nspawn -D ROOT does), not with chroot"
  else
    echo "no user namespace can be made here ($said): the kernel makes none in a chroot, even of a mount" \
         "point (enter the root with pivot_root instead, as systemd-nspawn -D ROOT does), and a container may forbid them"
  fi
}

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
