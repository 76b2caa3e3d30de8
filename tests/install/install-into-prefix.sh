#!/usr/bin/env bash
# Installs the build into an empty prefix, checks every part is in its
# place, starts the installed window once (which makes the settings file)
# and runs the installed-window tests from PREFIX/bin, twice, so that the
# chosen language is seen across a restart.
# Usage: install-into-prefix.sh BUILD_DIR INSTALLED_WINDOW_TESTS
set -euo pipefail
build=$1
tests=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsire-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

missing=0
for f in bin/tamsire bin/brevano-tamsire \
         share/applications/com.brevano.BrevanoTamsire.desktop \
         share/metainfo/com.brevano.BrevanoTamsire.metainfo.xml \
         share/icons/hicolor/scalable/apps/brevano-tamsire.svg \
         share/man/man1/tamsire.1 share/man/man1/brevano-tamsire.1 \
         share/brevano-tamsire/lang/French.lang share/brevano-tamsire/lang/German.lang \
         share/brevano-tamsire/lang/Spanish.lang share/brevano-tamsire/lang/Italian.lang; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; missing=1; }
done
for l in ENG FRN GER SPN ITA; do
  f="share/brevano-tamsire/help/Brevano Tamsire Zediduz Orod Odoridod_$l.html"
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; missing=1; }
done
[ "$missing" = 0 ]

# The installed window, started directly with no settings file, makes one
# with the read settings' defaults.
export XDG_CONFIG_HOME=$work/config
conf="$XDG_CONFIG_HOME/Brevano Information Systems Ltd./Brevano Tamsire Zediduz Orod Odoridod.conf"
rc=0
QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/brevano-tamsire" >/dev/null 2>&1 || rc=$?
[ "$rc" = 124 ] || { echo "the installed window ended by itself (exit $rc)"; exit 1; }
grep -qx 'RS=1' "$conf" && grep -qx 'RR=3' "$conf" || { echo "settings file after the first start:"; cat "$conf"; exit 1; }

# The same parts through the window's code, run from the installation.
cp "$tests" "$prefix/bin/"
inside=$prefix/bin/$(basename "$tests")
"$inside" --gtest_filter='InstalledWindow.FirstStart*'
"$inside" --gtest_filter='InstalledWindow.Restart*'
grep -qx 'LANG=2' "$conf"
"$prefix/bin/tamsire" --help >/dev/null
