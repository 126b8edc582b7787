#!/usr/bin/env bash
# quorvel-cli's rate beside a bare read/write loop through the kernel's ftdi_sio and 8250
# drivers, in one boot of the driver rig (tests/drivers): scripts/bench runs it as
# bench/driver_rig.sh BUILD. Emulated timing is not real timing: only the ratio means anything,
# and one run differs from the next by up to a fifth, so this takes more pairs of runs than the
# test does (QUORVEL_RIG_PAIRS_USB and QUORVEL_RIG_PAIRS_UART choose others).
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
export QUORVEL_RIG_PAIRS_USB=${QUORVEL_RIG_PAIRS_USB:-24}
export QUORVEL_RIG_PAIRS_UART=${QUORVEL_RIG_PAIRS_UART:-8}
output=$(bash "$here/tests/drivers/driver_rig.sh" "$build" 2>&1)
status=$?
if [ "$status" -eq 77 ]; then
    echo "driver rig: skipped: $(grep '^SKIP' <<<"$output")"
    exit 0
fi
sed -n '/^rates in this boot/,/^$/p' <<<"$output"
[ "$status" -eq 0 ] || { echo "$output"; exit "$status"; }
