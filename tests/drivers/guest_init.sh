#!/bin/busybox sh
# /init of the driver rig's guest (busybox, in the initramfs that driver_rig.sh builds). Loads
# the drivers, mounts this machine's root read-only and the rig's share writable over 9p, runs
# the steps in the host's root, chrooted, then powers off. The kernel hands over rig_steps and
# rig_share from its command line as environment variables.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
say() { echo "rig-guest: $*"; }

for module in $(cat /modules/order); do
    insmod "/modules/$module.ko" || say "insmod $module failed"
done
mkdir -p /host /share
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /host ||
    say "the host's root did not mount"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 share /share ||
    say "the share did not mount"
# The USB adapter shows up once the hub has enumerated it.
waited=0
while [ ! -e /dev/ttyUSB0 ] && [ $waited -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
done

mount --bind /dev /host/dev
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
# The programs' scratch space. Not over /tmp: the build (and the share inside it) may well
# live there, and a tmpfs would hide it.
mount -t tmpfs tmpfs /host/run
mount --bind /share "/host$rig_share"
say "steps begin at $(cut -d' ' -f1 /proc/uptime) s"
chroot /host /usr/bin/env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME=/run TMPDIR=/run XDG_RUNTIME_DIR=/run LC_ALL=C.UTF-8 \
    /bin/bash "$rig_steps" "$rig_share" </dev/null >"/share/steps.out" 2>&1
say "steps ended with status $? at $(cut -d' ' -f1 /proc/uptime) s"
umount "/host$rig_share"
sync
poweroff -f
