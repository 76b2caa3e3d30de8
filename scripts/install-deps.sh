#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  # fuzzing (libFuzzer and the sanitizers' runtime for clang)
  clang libclang-rt-14-dev
  # disk image containers: E01, VHD/VHDX, VMDK, QCOW2
  libewf-dev libvhdi-dev libvmdk-dev libqcow-dev
  # the desktop window, its translations and drive enumeration
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libblkid-dev qt6-translations-l10n dbus
  # installation checks
  desktop-file-utils appstream
  # test images, mounts and cross-checks
  dosfstools mtools ntfs-3g sleuthkit fdisk gzip exfatprogs exfat-fuse fusefat
  qemu-utils ewf-tools python3-dbusmock python3-dbus python3-gi
  # GUI tests and screenshots on machines without a display
  xvfb xauth
  # benchmarks (peak memory, read calls, repeated runs)
  time strace hyperfine
)

# One query for the whole list: run.sh calls this before every start.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All build and test packages are installed."
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
