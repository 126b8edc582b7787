#!/usr/bin/env bash
# quorvel-cli's rate beside a bare read/write loop through the kernel's ftdi_sio and 8250
# drivers, in one boot of the driver rig (tests/drivers): scripts/bench runs it as
# bench/driver_rig.sh BUILD. Emulated timing is not real timing: only the ratio means anything.
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
output=$(bash "$here/tests/drivers/driver_rig.sh" "$build" 2>&1)
status=$?
if [ "$status" -eq 77 ]; then
    echo "driver rig: skipped: $(grep '^SKIP' <<<"$output")"
    exit 0
fi
sed -n '/^rates in this boot/,/^$/p' <<<"$output"
[ "$status" -eq 0 ] || { echo "$output"; exit "$status"; }
