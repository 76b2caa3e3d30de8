#!/usr/bin/env bash
# Builds the project and scans the bundled sample image (or IMAGE, if given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >/dev/null
"$root/scripts/build.sh" "$root/build" >/dev/null
image=${1:-}
if [ -z "$image" ]; then
  image=$(mktemp --suffix=.img)
  trap 'rm -f "$image"' EXIT
  gzip -dc "$root/samples/sample-fat16.img.gz" > "$image"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$root/build/src/shell/brevano-tamsire" ]; then
  # The window finds its help pages through the settings file's Path (and
  # keeps the language there); an installation writes the file, and so does
  # this script when there is none yet.
  conf="${XDG_CONFIG_HOME:-$HOME/.config}/Brevano Information Systems Ltd./Brevano Tamsire Zediduz Orod Odoridod.conf"
  if [ ! -e "$conf" ]; then
    mkdir -p "$(dirname "$conf")"
    printf '[General]\nPath=%s\n' "$root/res/help" > "$conf"
  fi
  "$root/build/src/shell/brevano-tamsire" "$image"
  exit $?
fi
"$root/build/src/cli/tamsire" scan "$image"
