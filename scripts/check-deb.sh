#!/usr/bin/env bash
# Proves that the Debian package installs and starts on a clean Debian 12:
# builds the package with CPack in a Release build, makes a minimal bookworm
# root with debootstrap (kept between runs), installs the package there with
# apt-get so that its dependencies come from Debian, then runs the installed
# programs inside the root: `tamsire --help`, a scan of the bundled sample, and
# the window started offscreen with its help page and a language module.
#
# Needs root (debootstrap, chroot, mounts) and Debian's package mirror; takes
# minutes the first time. Not part of the test command.
#
#   scripts/check-deb.sh [BUILD_DIR]          default: build (a Release build)
#   FRESH=1 scripts/check-deb.sh               makes the Debian root anew
#   MIRROR=http://deb.debian.org/debian        where debootstrap fetches from
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh needs root (debootstrap, chroot)" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

echo "== building the package (Release)"
BUILD_TYPE=Release "$root/scripts/build.sh" "$build"
rm -f "$build"/brevano-tamsire_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/brevano-tamsire_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Depends Recommends

# The clean root: debootstrap once, then a copy per run so that every run
# installs into a system that has never seen the package.
base=$build/debian12-base
[ "${FRESH:-0}" = 1 ] && rm -rf "$base"
if [ ! -f "$base/.complete" ]; then
  echo "== making a minimal Debian 12 root (debootstrap, takes a few minutes)"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$build/debootstrap.log" 2>&1 ||
    { tail -20 "$build/debootstrap.log" >&2; exit 1; }
  touch "$base/.complete"
fi
sysroot=$build/debian12-run
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$sysroot"
}
trap cleanup EXIT
rm -rf "$sysroot"
cp -a "$base" "$sysroot"
for fs in proc sys dev; do
  mount --rbind "/$fs" "$sysroot/$fs"
  mount --make-rslave "$sysroot/$fs"
  mounted+=("$sysroot/$fs")
done
cp /etc/resolv.conf "$sysroot/etc/resolv.conf"

in_root() { chroot "$sysroot" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb") in the clean root"
cp "$deb" "$sysroot/tmp/"
in_root apt-get update -qq
# As a user would: recommended packages (UDisks2, Qt's translations) too.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >"$build/apt-install.log" 2>&1 ||
  { tail -30 "$build/apt-install.log" >&2; exit 1; }
in_root dpkg -L brevano-tamsire | grep -E '/(bin|lang|help)/' | sed 's/^/  /'

fail=0
check() { # check "what" command...: says what went wrong and goes on
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; fail=1; fi
}

echo "== the command-line tool"
check "tamsire --help" in_root sh -c 'tamsire --help >/tmp/help.txt && grep -q scan /tmp/help.txt'
gzip -dc "$root/samples/sample-fat16.img.gz" >"$sysroot/tmp/sample-fat16.img"
chmod 644 "$sysroot/tmp/sample-fat16.img"
check "tamsire scan sample-fat16.img" in_root sh -c \
  'tamsire scan --tsv /tmp/sample-fat16.img >/tmp/scan.tsv 2>/tmp/scan.log && test "$(wc -l </tmp/scan.tsv)" -gt 2'
in_root sh -c 'echo "  $(($(wc -l </tmp/scan.tsv) - 1)) entries"; sed -n 2,4p /tmp/scan.tsv | cut -f1-4,10 | sed "s/^/  /"'

# The window runs as a normal user, as people start it, with no settings file.
echo "== the window, offscreen, as a normal user with no settings file, scanning the sample"
in_root sh -c 'id tester >/dev/null 2>&1 || useradd -m tester'
window_log=/tmp/window.log
check "brevano-tamsire starts and stays up" in_root sh -c "
  su tester -s /bin/sh -c '
    export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/xdg-tester QT_DEBUG_PLUGINS=0
    mkdir -p -m 700 /tmp/xdg-tester
    timeout -s TERM 8 brevano-tamsire /tmp/sample-fat16.img >$window_log 2>&1; test \$? -eq 124'"
in_root sh -c "sed 's/^/  window: /' $window_log | head -20"
conf="/home/tester/.config/Brevano Information Systems Ltd./Brevano Tamsire Zediduz Orod Odoridod.conf"
check "the first start wrote the settings file" in_root test -f "$conf"
in_root sh -c "sed 's/^/  /' '$conf'"

# The window's own code, run from /usr/bin of the clean system: F1 finds the
# help page in each of the five languages, the language modules load, and
# the chosen language lasts across a restart.
echo "== help pages and language modules as the installed window finds them"
cp "$build/tests/install/installed_window_tests" "$sysroot/usr/bin/"
for t in 'InstalledWindow.FirstStart*' 'InstalledWindow.Restart*'; do
  check "$t" in_root su tester -s /bin/sh -c \
    "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/xdg-tester installed_window_tests --gtest_brief=1 --gtest_filter='$t'"
done
check "the chosen language was stored" in_root grep -qx 'LANG=2' "$conf"
check "Qt's own texts in French (qt6-translations-l10n)" in_root test -f /usr/share/qt6/translations/qtbase_fr.qm
check "SVG icons readable (Qt's SVG image plugin)" in_root sh -c 'ls /usr/lib/*/qt6/plugins/imageformats/libqsvg.so >/dev/null'
exit $fail
