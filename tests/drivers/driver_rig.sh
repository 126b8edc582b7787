#!/usr/bin/env bash
# The driver rig: quorvel-cli through the kernel's real serial drivers, without hardware.
#
# Boots Debian's own kernel under QEMU with two emulated ports, an FTDI USB adapter on xHCI
# (ftdi_sio: /dev/ttyUSB0) and a 16550 UART (the 8250 driver: /dev/ttyS1), each wired to a
# quorvel-board on this machine. The guest's busybox init mounts this machine's root read-only
# over 9p and runs guest_steps.sh in it, chrooted, so the programs are this build's own. Then
# the boards' reports, the steps' statuses and QEMU's trace of what the chips were told are
# checked, and the rates printed.
#   driver_rig.sh BUILD_DIR [--xoff-after-connect]
# With --xoff-after-connect it only uploads twice on each port, the second time with an XOFF
# among the board's noise arriving while quorvel-cli already waits for the "g" (as when a board
# is reset into its bootloader once "Waiting MCU response..." shows), and checks that every
# upload went through byte for byte.
# The rates are compared over pairs of runs by turns, the bare loop then quorvel-cli, on each port:
# QUORVEL_RIG_PAIRS_USB (default 8) and QUORVEL_RIG_PAIRS_UART (default 3) of them, each with an
# image of QUORVEL_RIG_IMAGE_BYTES (default 4096). One emulated run differs from the next by
# up to a fifth, so the ratio is only worth as much as the number of pairs behind it.
# Exit status: 0 passed, 1 failed, 77 the rig cannot run here (no QEMU, no kernel to be had).
set -euo pipefail
build=$(cd "$1" && pwd)
mode=${2:-checks}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
rig=$build/driver-rig
image_bytes=${QUORVEL_RIG_IMAGE_BYTES:-4096}
usb_pairs=${QUORVEL_RIG_PAIRS_USB:-8}
uart_pairs=${QUORVEL_RIG_PAIRS_UART:-3}

skip() {
    echo "SKIP: $*"
    exit 77
}
say() { echo "driver rig: $*"; }
seconds_since() { # START: whole seconds since START (from $SECONDS)
    echo $((SECONDS - $1))
}

command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (Debian: qemu-system-x86)"
busybox=/bin/busybox
[ -x "$busybox" ] || skip "no $busybox (Debian: busybox-static)"
readelf -l "$busybox" | grep -q INTERP && skip "$busybox is not static (Debian: busybox-static)"

# --- the kernel: the package that linux-image-amd64 depends on, unpacked once -------------------

# The modules the guest needs beyond what the kernel has built in (the 8250 driver is built in).
wanted_modules=(ftdi_sio xhci-pci 9p 9pnet_virtio virtio_pci)

# Prints the modules MODULE needs (from its .modinfo "depends="), each before those needing it.
module_order() { # TREE MODULE
    local tree=$1 module=$2 file needed
    [[ " ${ordered[*]} " == *" $module "* ]] && return
    file=$(find "$tree" -name "$module.ko" -print -quit)
    [ -n "$file" ] || { say "kernel module $module not found"; return 1; }
    needed=$(strings -a "$file" | sed -n 's/^depends=//p' | tr ',' ' ')
    for dependency in $needed; do
        module_order "$tree" "$dependency"
    done
    ordered+=("$module")
    cp "$file" "$tree.kept/$module.ko"
}

# Unpacks VERSION's package into the cache, keeping the kernel and the modules the guest needs.
fetch_kernel() { # VERSION TARGET
    local version=$1 target=$2 download
    download=$(mktemp -d "$rig/download.XXXXXX")
    if ! (cd "$download" && apt-get download -q "linux-image-$version" >/dev/null 2>&1); then
        rm -rf "$download"
        return 1
    fi
    dpkg-deb -x "$download"/linux-image-*.deb "$download/tree"
    local tree=$download/tree/lib/modules/$version
    mkdir -p "$tree.kept"
    ordered=()
    for module in "${wanted_modules[@]}"; do
        module_order "$tree" "$module"
    done
    printf '%s\n' "${ordered[@]}" >"$tree.kept/order"
    # The kernel unpacked: under emulation, decompressing it at every boot costs seconds.
    local packed=$download/tree/boot/vmlinuz-$version offset
    offset=$(LC_ALL=C grep -abo $'\xfd7zXZ' "$packed" | head -1 | cut -d: -f1 || true)
    if [ -n "$offset" ] && tail -c +$((offset + 1)) "$packed" | xz -dc --single-stream \
        >"$tree.kept/vmlinux" 2>/dev/null && [ "$(head -c 4 "$tree.kept/vmlinux")" = $'\x7fELF' ]; then
        :
    else
        rm -f "$tree.kept/vmlinux"
        cp "$packed" "$tree.kept/vmlinuz"
    fi
    rm -rf "$target"
    mkdir -p "$(dirname "$target")"
    mv "$tree.kept" "$target"
    rm -rf "$download"
}

mkdir -p "$rig"
version=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: linux-image-\([0-9].*-amd64\)$/\1/p' | head -1 || true)
kernel_dir=""
if [ -n "$version" ]; then
    kernel_dir=$rig/kernel/$version
    if [ ! -f "$kernel_dir/order" ]; then
        say "fetching linux-image-$version"
        fetch_kernel "$version" "$kernel_dir" || kernel_dir=""
    fi
fi
if [ -z "$kernel_dir" ] || [ ! -f "$kernel_dir/order" ]; then
    # No package list or no network: any kernel fetched before will do.
    kernel_dir=$(find "$rig/kernel" -mindepth 2 -maxdepth 2 -name order -printf '%h\n' 2>/dev/null |
        sort | tail -1)
    [ -n "$kernel_dir" ] || skip "no kernel cached in $rig/kernel and none could be fetched " \
        "(apt-get download linux-image-amd64's kernel failed)"
fi
kernel=$kernel_dir/vmlinux
[ -f "$kernel" ] || kernel=$kernel_dir/vmlinuz
say "kernel $(basename "$kernel_dir")"

# --- this run's folder: the initramfs, the share, the boards ------------------------------------

run=$rig/run
[ "$mode" = --xoff-after-connect ] && run=$rig/run-xoff-after-connect
rm -rf "$run"
mkdir -p "$run/initramfs/bin" "$run/initramfs/modules" "$run/share"
for folder in dev proc sys host share; do
    mkdir -p "$run/initramfs/$folder"
done
cp "$busybox" "$run/initramfs/bin/busybox"
cp "$kernel_dir"/*.ko "$kernel_dir/order" "$run/initramfs/modules/"
cp "$here/guest_init.sh" "$run/initramfs/init"
chmod +x "$run/initramfs/init"
(cd "$run/initramfs" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$run/initramfs.cpio"

share=$run/share
"$bin/quorvel-bench-make-hex" "$share/image.hex" "$image_bytes"
"$bin/quorvel-cli" image "$share/image.hex" -o "$share/image.bin" >/dev/null
cat >"$share/setup" <<EOF
cli=$bin/quorvel-cli
responder=$bin/quorvel-rig-responder
image_hex=$share/image.hex
image_bin=$share/image.bin
mode=$mode
usb_pairs=$usb_pairs
uart_pairs=$uart_pairs
EOF

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Each port's board plays a run for each of the steps' uploads and bare loops (guest_steps.sh):
# one upload, the pairs, one more upload. Each run has noise before its first "g", with an XOFF
# among it that must not hold quorvel-cli's answer wherever it lands. Unpaced: the guest is far
# slower than the line, and a paced board would only take processor time from the emulation.
start_board() { # NAME PAIRS
    local play=(--runs $((2 * $2 + 2)) --noise '\x00\x13\xfe')
    # The second run's XOFF comes a good while after the first run ended: quorvel-cli has
    # connected and waits for the "g" by then.
    [ "$mode" = --xoff-after-connect ] && play=(--runs 2 --noise '\x00\x13\xfe' --start-delay 4000)
    "$bin/quorvel-board" "${play[@]}" --no-pacing --compare "$share/image.hex" --silence 1000 \
        --announce-interval 50 >"$run/board-$1.out" 2>&1 &
    pids+=($!)
}
slave_of() { # NAME
    for _ in $(seq 100); do
        [ -s "$run/board-$1.out" ] && head -1 "$run/board-$1.out" && return
        sleep 0.1
    done
    say "the board $1 printed no slave path"
    exit 1
}
start_board ftdi "$usb_pairs"
start_board uart "$uart_pairs"
ftdi_slave=$(slave_of ftdi)
uart_slave=$(slave_of uart)

# /dev/kvm may be there and still run nothing (a host that does not nest): the kernel must say
# its first words within a few seconds, or the guest runs under plain emulation (TCG).
kvm_runs_guests() {
    [ -r /dev/kvm ] && [ -w /dev/kvm ] || return 1
    timeout 5 qemu-system-x86_64 -accel kvm -machine pc -m 256 -nodefaults -display none \
        -no-reboot -kernel "$kernel" -append "console=ttyS0 earlyprintk=ttyS0 panic=-1" \
        -serial "file:$run/kvm-probe.log" >/dev/null 2>&1 &
    local probe=$!
    for _ in $(seq 50); do
        if grep -q "Linux version" "$run/kvm-probe.log" 2>/dev/null; then
            kill "$probe" 2>/dev/null
            wait "$probe" 2>/dev/null
            return 0
        fi
        sleep 0.1
    done
    wait "$probe" 2>/dev/null
    return 1
}
accel=tcg
if kvm_runs_guests; then accel=kvm; fi

# The guest's processor (QEMU's thread "CPU 0/...") gets the last core to itself, the rest of
# the rig (QEMU's other threads, the boards) the others: the two ends of a round trip then never
# queue for one core, which makes the guest faster and its runs steadier, for both programs
# compared alike. Nothing is pinned on a single core.
pin_guest_processor() { # JOB: the timeout that runs QEMU
    local cores others qemu thread
    cores=$(nproc)
    [ "$cores" -ge 2 ] && command -v taskset >/dev/null || return 0
    others=0-$((cores - 2))
    for _ in $(seq 200); do
        qemu=$(pgrep -P "$1" -x qemu-system-x86 | head -1 || true)
        for thread in ${qemu:+/proc/$qemu/task/*}; do
            grep -q '^CPU 0/' "$thread/comm" 2>/dev/null || continue
            for pid in "$qemu" "${pids[@]}"; do
                taskset -a -p -c "$others" "$pid" >/dev/null 2>&1 || true
            done
            taskset -p -c $((cores - 1)) "${thread##*/}" >/dev/null 2>&1 || true
            return 0
        done
        sleep 0.05
    done
}

say "booting the guest under ${accel^^}"
started=$SECONDS
set +e
# The guest runs nothing but this build's programs: the processor-flaw mitigations would only
# slow the emulation down (every system call would switch page tables).
timeout 900 qemu-system-x86_64 -name quorvel-rig,debug-threads=on -accel "$accel" \
    -machine pc -m 512 -smp 1 \
    -nodefaults -display none -no-reboot \
    -kernel "$kernel" -initrd "$run/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1 mitigations=off rig_steps=$here/guest_steps.sh rig_share=$share" \
    -serial "file:$run/console.log" \
    -chardev "serial,id=uart,path=$uart_slave" -device isa-serial,index=1,chardev=uart \
    -device qemu-xhci,id=xhci -chardev "serial,id=ftdi,path=$ftdi_slave" \
    -device usb-serial,bus=xhci.0,chardev=ftdi \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,multidevs=remap" \
    -msg timestamp=on -D "$run/trace.log" -trace 'usb_serial_*' -trace serial_write \
    -trace serial_update_parameters 2>"$run/qemu.err" &
qemu_job=$!
pin_guest_processor "$qemu_job"
wait "$qemu_job"
qemu_status=$?
set -e
say "the guest ran $(seconds_since $started) s (QEMU exit status $qemu_status)"
sed -n 's/^rig-guest: /guest: /p' "$run/console.log"

# --- what happened ----------------------------------------------------------------------------

if [ "$mode" = --xoff-after-connect ]; then
    sleep 3
    cleanup
    passed=yes
    for port in ttyUSB0 ttyS1; do
        case $port in ttyUSB0) board=ftdi ;; ttyS1) board=uart ;; esac
        status=$(sed -n "s/^$port-xoff-after-connect //p" "$share/results")
        matched=$(grep -cx "compare: match" "$run/board-$board.out" || true)
        echo "$port: quorvel-cli with an XOFF before the \"g\" after Connect: exit status" \
            "${status:-none}, $matched of 2 runs byte for byte" \
            "($(tail -1 "$share/$port-xoff-after-connect.out" 2>/dev/null))"
        [ "$status" = 0 ] && [ "$matched" = 2 ] || passed=no
    done
    [ "$passed" = yes ] || { say "failed; the run's files are in $run"; exit 1; }
    say "passed"
    exit 0
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
result_of() { # NAME: the status the guest noted for a step
    sed -n "s/^$1 //p" "$share/results" 2>/dev/null | tail -1
}
expect_status() { # NAME STATUS WHAT
    local got
    got=$(result_of "$1")
    [ "$got" = "$2" ] || fail "$3: exit status ${got:-none}, expected $2 ($share/$1.out)"
}
# The board's report of run K: "compare: ..." and "summary: ..." under "run K of N".
board_run() { # NAME K
    sed -n "/^run $2 of /,/^run /p" "$run/board-$1.out"
}
rate_of() { # NAME K
    board_run "$1" "$2" | sed -n 's/^summary: .*, \([0-9]*\) bytes\/s,.*/\1/p'
}

if ! grep -qx done "$share/results" 2>/dev/null; then
    echo "the guest did not finish its steps; its console:"
    tail -40 "$run/console.log"
    cat "$run/qemu.err"
    exit 1
fi
# The boards end after their last run; one still waiting got fewer uploads than it should.
sleep 3
cleanup
pids=()

ftdi_sessions=$(awk -v chip=ftdi -f "$here/trace_sessions.awk" "$run/trace.log")
# The steps use the USB adapter first: every 16550 event after its last belongs to ttyS1.
usb_end=$(grep usb_serial_ "$run/trace.log" | tail -1 | cut -d@ -f2 | cut -d: -f1)
uart_sessions=$(awk -v chip=uart -v after="${usb_end:-0}" -f "$here/trace_sessions.awk" \
    "$run/trace.log")
session() { # SESSIONS N
    sed -n "s/^session $2 //p" <<<"$1"
}
field() { # SESSION_LINE NAME
    tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"
}
# The open's pulse and nothing after it: up once, down again before the rate and the flow
# control are set, down at the end. (What the
# kernel echoed on a 16550 is printed, not checked: echo the kernel made before the program's
# first call may still be on its way out after the second, which lowers the lines.)
expect_quiet_session() { # SESSION_LINE WHAT
    local line=$1
    [ "$(field "$line" rises)" = 1 ] && [ "$(field "$line" lowered)" = before-settings ] &&
        [ "$(field "$line" lines_at_end)" = down ] ||
        fail "$2: DTR/RTS not low for the whole connection but the pulse at open: $line"
}
expect_line() { # SESSION_LINE WHAT BAUD_LOW BAUD_HIGH FLOW
    local line=$1 baud
    baud=$(field "$line" baud)
    [ "$baud" -ge "$3" ] && [ "$baud" -le "$4" ] 2>/dev/null ||
        fail "$2: rate $baud, expected 115200 within 3 %: $line"
    [ "$(field "$line" format)" = 8N1 ] || fail "$2: not 8N1: $line"
    [ "$(field "$line" flow)" = "$5" ] || fail "$2: flow control not $5: $line"
}

for port in ttyUSB0 ttyS1; do
    case $port in
    ttyUSB0) board=ftdi sessions=$ftdi_sessions flow='xonxoff(0x11,0x13)' pairs=$usb_pairs ;;
    ttyS1) board=uart sessions=$uart_sessions flow=driver pairs=$uart_pairs ;;
    esac
    expect_status "$port-first-upload" 0 "$port: quorvel-cli upload, the first after boot"
    for turn in $(seq "$pairs"); do
        expect_status "$port-bare-loop-$turn" 0 "$port: the bare loop"
        expect_status "$port-upload-$turn" 0 "$port: quorvel-cli upload"
    done
    expect_status "$port-upload-again" 0 "$port: quorvel-cli upload after the refused opens"
    for k in $(seq $((2 * pairs + 2))); do
        board_run "$board" "$k" | grep -qx "compare: match" ||
            fail "$port: the board's run $k did not receive the image byte for byte: $(board_run "$board" "$k" | tr '\n' ' ')"
    done

    expect_status "$port-held-by-cat" 3 "$port: quorvel-cli while cat holds the port"
    cat_pid=$(result_of "$port-cat-pid")
    grep -q "in use by cat (pid $cat_pid)" "$share/$port-held-by-cat.out" ||
        fail "$port: quorvel-cli did not name cat (pid $cat_pid): $(cat "$share/$port-held-by-cat.out")"

    # Reads waited in the line during the upload (VMIN 0, VTIME); the next program to open the
    # port finds them as the line settings give them.
    grep -q "speed 115200 baud" "$share/$port-termios.out" &&
        grep -qE "(^| )ixon( |$)" "$share/$port-termios.out" &&
        grep -qE "(^| )cs8( |$)" "$share/$port-termios.out" &&
        grep -q "min = 1; time = 0;" "$share/$port-termios.out" ||
        fail "$port: the line quorvel-cli left is not 115200 8N1 with XON/XOFF, reads of one byte at least: $(cat "$share/$port-termios.out")"

    # Openings: upload, the pairs (bare loop, upload), [the refused rate,] cat, upload, stty.
    uploads=$(seq 1 2 $((2 * pairs + 1)))
    last_upload=$((2 * pairs + 3))
    [ "$port" = ttyS1 ] && last_upload=$((last_upload + 1))
    uploads="$uploads $last_upload"
    expected=$((last_upload + 1))
    count=$(grep -c '^session' <<<"$sessions" || true)
    [ "$count" = "$expected" ] || fail "$port: $count openings in the trace, expected $expected"
    for n in $uploads; do
        line=$(session "$sessions" "$n")
        expect_quiet_session "$line" "$port: quorvel-cli's connection $n"
        expect_line "$line" "$port: quorvel-cli's connection $n" 111744 118656 "$flow"
        if [ "$port" = ttyUSB0 ]; then
            latency=$(field "$line" latency)
            [[ $latency == *">1>"* && ${latency%%>*} = "${latency##*>}" ]] ||
                fail "$port: the latency timer was not set to 1 ms and given back: $latency"
        fi
    done
done

# The 16550 cannot make 250000: its driver keeps another rate, and quorvel-cli refuses.
expect_status ttyS1-baud-250000 3 "ttyS1: quorvel-cli --baud 250000"
grep -q "Unable to open COM port" "$share/ttyS1-baud-250000.out" &&
    grep -q "its driver cannot make the rate" "$share/ttyS1-baud-250000.out" ||
    fail "ttyS1: --baud 250000 not refused as the window refuses a port: $(cat "$share/ttyS1-baud-250000.out")"
refused=$(session "$uart_sessions" $((2 * uart_pairs + 2)))
expect_quiet_session "$refused" "ttyS1: the refused opening"
# The serial core's UPF_LOW_LATENCY, on while quorvel-cli has the port, off again after it.
flags_before=$(result_of ttyS1-flags-before)
flags_after=$(result_of ttyS1-flags-after)
[ "$flags_before" = "$flags_after" ] ||
    fail "ttyS1: the port's flags were $flags_before before quorvel-cli and $flags_after after it"
low_latency_seen=no
for flags in $(sed -n 's/^ttyS1-flags-during //p' "$share/results"); do
    [ $((flags & 0x2000)) -ne 0 ] && low_latency_seen=yes
done
[ "$low_latency_seen" = yes ] || fail "ttyS1: the low-latency flag was never seen on during the upload"

echo
echo "what the chips were told, one line per opening (pulse: DTR/RTS up at the open, in µs):"
echo "  ttyUSB0 (ftdi_sio; quorvel-cli, then the bare loop and quorvel-cli by turns $usb_pairs times," \
    "cat, quorvel-cli, stty):"
sed 's/^/    /' <<<"$ftdi_sessions"
echo "  ttyS1 (8250; quorvel-cli, then the bare loop and quorvel-cli by turns $uart_pairs times," \
    "quorvel-cli --baud 250000, cat, quorvel-cli, stty):"
sed 's/^/    /' <<<"$uart_sessions"
echo "  ttyS1 --baud 250000: $(grep -h "cannot open" "$share/ttyS1-baud-250000.out")"
echo "  ttyS1 while cat holds it: $(grep -h "in use by" "$share/ttyS1-held-by-cat.out")"
echo "  ttyS1 port flags before, during and after quorvel-cli: $flags_before," \
    "$(sed -n 's/^ttyS1-flags-during //p' "$share/results" | sort -u | tr '\n' ' ')$flags_after"
echo
echo "rates in this boot ($image_bytes-byte image; emulated timing, so only the ratio means anything):"
for port in ttyUSB0 ttyS1; do
    case $port in
    ttyUSB0) board=ftdi driver=ftdi_sio pairs=$usb_pairs ;;
    ttyS1) board=uart driver=8250 pairs=$uart_pairs ;;
    esac
    for k in $(seq "$pairs"); do
        echo "$(rate_of "$board" $((2 * k))) $(rate_of "$board" $((2 * k + 1)))"
    done | awk -v port="$port ($driver)" -f "$here/pair_rates.awk"
done
echo "  unexpected bytes at the boards (echo, anything before \"r\"), per run:" \
    "ttyUSB0 $(grep -o '[0-9]* unexpected' "$run/board-ftdi.out" | cut -d' ' -f1 | tr '\n' ' ')," \
    "ttyS1 $(grep -o '[0-9]* unexpected' "$run/board-uart.out" | cut -d' ' -f1 | tr '\n' ' ')"
echo
if [ "$failures" -gt 0 ]; then
    echo "driver rig: $failures checks failed; the run's files are in $run"
    exit 1
fi
say "passed; the run's files are in $run"
