#!/usr/bin/env bash
# Runs a test program against a mocked UDisks2 on a private D-Bus system bus.
# The mock hands over descriptors of a FAT16 image that only root may open;
# the program runs as a normal user (nobody, when this script runs as root),
# so a scan can only succeed through the descriptor. Exit 77 (skipped) when
# dbus-daemon or python3-dbus is missing.
# Usage: with-udisks-mock.sh FIXTURES_DIR TAMSIRE_CLI PROGRAM [ARGS...]
set -euo pipefail
fixtures=$1; cli=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
command -v dbus-daemon >/dev/null || { echo "dbus-daemon missing"; exit 77; }
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "python3-dbus or python3-gi missing"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsire-udisks.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile &
pids+=($!)
address="unix:path=$work/system_bus_socket"
for _ in $(seq 100); do [ -S "$work/system_bus_socket" ] && break; sleep 0.05; done
chmod 777 "$work/system_bus_socket"

image=$work/volume.img
gzip -dc "$fixtures/fat16.img.gz" > "$image"
chmod 600 "$image"
expected=$("$cli" scan --tsv "$image" 2>/dev/null | tail -n +2 | wc -l)

log=$work/opens.log
: > "$log"
chmod 644 "$log"
/usr/bin/python3 "$here/udisks2_mock.py" --image "$image" --log "$log" --address "$address" > "$work/mock.out" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q ready "$work/mock.out" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/mock.out" || { cat "$work/mock.out"; exit 1; }

mkdir -p "$work/home"
chmod 700 "$work/home"
run=(env DBUS_SYSTEM_BUS_ADDRESS="$address" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
     XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
     TAMSIRE_MOCK_ENTRIES="$expected" TAMSIRE_MOCK_OPENS="$log")
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work/home"
  run=(runuser -u nobody -- "${run[@]}")
fi
"${run[@]}" "$@"
