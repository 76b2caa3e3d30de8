# Shared by the benchmark scripts: sourced, not run. Expects $root (the
# project's top folder) to be set.

# require_tools TOOL...: stop with a hint when one is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
}

# release_tamsire: the tamsire to time, $TAMSIRE if given, else a Release
# build of the CLI alone in build-bench/ (tests and window left out).
release_tamsire() {
  if [ -n "${TAMSIRE:-}" ]; then
    echo "$TAMSIRE"
    return
  fi
  echo "building a Release tamsire in build-bench/ ..." >&2
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMSIRE_GUI=OFF \
    -DTAMSIRE_TESTS=OFF >/dev/null || return 1
  ninja -C "$root/build-bench" -j2 tamsire >/dev/null || return 1
  echo "$root/build-bench/src/cli/tamsire"
}
