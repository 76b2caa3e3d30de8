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
  "$root/build/src/shell/brevano-tamsire" "$image"
  exit $?
fi
"$root/build/src/cli/tamsire" scan "$image"
