#!/usr/bin/env bash
# Builds the project and scans the bundled sample image (or IMAGE, if given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
# Both checks are quick when nothing is to do: one package query, and a
# build folder that is configured already is only brought up to date
# (ninja reconfigures by itself when a CMakeLists.txt changed).
"$root/scripts/install-deps.sh" >/dev/null
if [ -f "$build/build.ninja" ]; then
  cmake --build "$build" -j "$(nproc)" >/dev/null
else
  "$root/scripts/build.sh" "$build" >/dev/null
fi
image=${1:-}
if [ -z "$image" ]; then
  image=$(mktemp --suffix=.img)
  trap 'rm -f "$image"' EXIT
  gzip -dc "$root/samples/sample-fat16.img.gz" > "$image"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/src/shell/brevano-tamsire" ]; then
  # The window finds its help pages and language modules beside itself and
  # makes its settings file at the first start.
  "$build/src/shell/brevano-tamsire" "$image"
  exit $?
fi
"$build/src/cli/tamsire" scan "$image"
