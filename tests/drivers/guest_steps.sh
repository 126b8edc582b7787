#!/bin/bash
# The driver rig's steps, run in the guest as root, chrooted into this machine's root: every
# program is the build's own. Each step's status goes to SHARE/results as "NAME STATUS", its
# messages to SHARE/NAME.out; driver_rig.sh reads them with the boards' reports and QEMU's
# trace. Each port's board plays a run for each upload and bare loop: an upload, the bare loop
# and an upload by turns (usb_pairs or uart_pairs times), and an upload after the refused
# openings. The USB adapter goes first: driver_rig.sh tells the two UARTs' traces apart
# by that (the console's UART is opened only at boot).
#   guest_steps.sh SHARE
set -u
share=$1
# shellcheck source=/dev/null
. "$share/setup" # cli, responder, image_hex, image_bin, mode, usb_pairs, uart_pairs
results=$share/results
: >"$results"
# What a clock read costs in the guest depends on it (tsc is read in user space).
echo "clocksource $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource)" \
    >>"$results"

note() { echo "$*" >>"$results"; }
step() { # NAME COMMAND...
    local name=$1
    shift
    timeout 180 "$@" >"$share/$name.out" 2>&1
    note "$name $?"
}
upload() { # NAME PORT
    step "$1" "$cli" upload --port "$2" --wait 60 "$image_hex"
}
# The serial core's port flags (UPF_LOW_LATENCY is 0x2000), where the driver has them.
port_flags() { cat "/sys/class/tty/$1/flags" 2>/dev/null || echo none; }

if [ "$mode" = --xoff-after-connect ]; then
    for port in ttyUSB0 ttyS1; do
        upload "$port-upload" "/dev/$port"
        upload "$port-xoff-after-connect" "/dev/$port"
    done
    note "done"
    exit 0
fi

for port in ttyUSB0 ttyS1; do
    device=/dev/$port
    [ -e "$device" ] || { note "$port-missing 1"; continue; }
    # The first opening after boot finds the kernel's own line settings (echo on): the board
    # tells whether anything was echoed. Then the rates, by turns: the bare loop, quorvel-cli.
    upload "$port-first-upload" "$device"
    pairs=$usb_pairs
    [ "$port" = ttyS1 ] && pairs=$uart_pairs
    for turn in $(seq "$pairs"); do
        step "$port-bare-loop-$turn" "$responder" "$device" "$image_bin"
        upload "$port-upload-$turn" "$device"
    done

    if [ "$port" = ttyS1 ]; then
        # A 16550 cannot make 250000 from its clock; the driver would give 9600 instead.
        step "$port-baud-250000" "$cli" upload --port "$device" --baud 250000 "$image_hex"
    fi

    cat "$device" >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 100); do
        ls -l "/proc/$holder/fd" 2>/dev/null | grep -q "$device" && break
        sleep 0.1
    done
    step "$port-held-by-cat" "$cli" upload --port "$device" "$image_hex"
    note "$port-cat-pid $holder"
    kill "$holder"
    wait "$holder" 2>/dev/null

    note "$port-flags-before $(port_flags "$port")"
    "$cli" upload --port "$device" --wait 60 "$image_hex" >"$share/$port-upload-again.out" 2>&1 &
    uploading=$!
    while kill -0 "$uploading" 2>/dev/null; do
        note "$port-flags-during $(port_flags "$port")"
        sleep 0.5
    done
    wait "$uploading"
    note "$port-upload-again $?"
    note "$port-flags-after $(port_flags "$port")"
    # The line as quorvel-cli left it: XON/XOFF on the 16550 is the driver's, not the chip's.
    stty -a -F "$device" >"$share/$port-termios.out" 2>&1
done
note "done"
