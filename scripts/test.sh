#!/usr/bin/env bash
# Builds the project and runs the whole test suite, then builds the scanning
# core and the command-line tool again under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs their tests there too (corrupt volumes
# and scan files are the core's daily bread).
# SANITIZE=0 skips the second stage; SANITIZE=all also puts the window under
# the sanitizers. Last, each fuzz target runs briefly from its seeds
# (scripts/fuzz.sh, FUZZ_SECONDS each, 20 by default); FUZZ=0 skips that.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

stages=()
took() { stages+=("$1 $((SECONDS - start)) s"); start=$SECONDS; }
start=$SECONDS

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
took "build and tests"

case "${SANITIZE:-core}" in
  0) ;;
  all) gui=ON ;&
  *)
    echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    BUILD_TYPE=Debug "$root/scripts/build.sh" "$root/build-sanitize" -DTAMSIRE_SANITIZE=ON -DTAMSIRE_GUI="${gui:-OFF}"
    (cd "$root/build-sanitize" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
    took "sanitizers"
    ;;
esac

if [ "${FUZZ:-1}" != 0 ]; then
  echo "== each fuzz target for ${FUZZ_SECONDS:-20} s (libFuzzer under ASan and UBSan, built with clang)"
  "$root/scripts/fuzz.sh"
  took "fuzzing"
fi
echo "== took: $(IFS=,; echo "${stages[*]}" | sed 's/,/, /g')"
