#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
# SANITIZE=1 builds and runs it under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ "${SANITIZE:-0}" = 1 ]; then
  build=$root/build-sanitize
  BUILD_TYPE=Debug "$root/scripts/build.sh" "$build" -DTAMSIRE_SANITIZE=ON
else
  build=$root/build
  "$root/scripts/build.sh" "$build"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600
