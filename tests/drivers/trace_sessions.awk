# What the emulated chips were told, one line per opening of the port, from QEMU's trace log
# ("-msg timestamp=on": PID@SECONDS.MICROSECONDS:EVENT ...). For the driver rig.
#   awk -v chip=ftdi -f trace_sessions.awk trace.log
#   awk -v chip=uart -v after=SECONDS -f trace_sessions.awk trace.log
# An FTDI session begins with the reset that ftdi_sio sends at every open; a 16550 session with
# OUT2 (which lets the UART interrupt) going on, and ends with it going off. Only events after
# `after` count for the 16550: the console's UART, which the trace does not tell apart, is
# opened at boot only. Printed per session:
#   session N pulse_us=US lowered=W rises=K lines_at_end=up|down baud=B format=F flow=X latency=L
# where a rise is DTR or RTS going up, pulse_us how long the first one stayed up (-1: until the
# end of the session), lowered whether that pulse ended before-settings or after-settings (a
# rate or XON/XOFF set while it was up) or never, format data bits, parity and stop bits, flow the XON/XOFF setting (a
# 16550 has none: its driver does XON/XOFF), latency the FTDI's latency timer at the open and
# every value it was set to in the session (a 16550 has none). For a 16550 also echo_before and
# echo_after: characters it sent before the program's "r", before and after the lines were
# lowered.

# Plain awk (Debian's is mawk): no strtonum, and(), or match() into an array.
function hex(text,    digits, value, i) {
    digits = "0123456789abcdef"
    sub(/^0x/, "", text)
    value = 0
    for (i = 1; i <= length(text); i++)
        value = value * 16 + index(digits, tolower(substr(text, i, 1))) - 1
    return value
}

function bit(value, mask) {
    return int(value / mask) % 2
}

# The word after "NAME" in the line ("baud rate 115384": after("rate") is 115384).
function after_word(line, name,    words, i) {
    split(line, words, /[ ,=']+/)
    for (i = 1; i < length(words); i++)
        if (words[i] == name) return words[i + 1]
    return ""
}

function stamp(line,    parts) {
    split(line, parts, /[@:]/)
    return parts[2] + 0
}

function begin_session(time) {
    if (open) finish_session()
    open = 1
    count++
    # Lines left up by the program before (one that does not drop them at close) count as a
    # rise at the open.
    rises = lines_up ? 1 : 0
    lowered = 0
    lowered_when = "never"
    set_while_up = 0
    raised_at = lines_up ? time : -1
    pulse = -1
    baud = "none"
    format = "none"
    flow = chip == "uart" ? "driver" : "none"
    latency = latency_now
    echo_before = 0
    echo_after = 0
    answered = 0
}

# Follows DTR and RTS as one: up when either is up. The request that puts the lines up ends
# ftdi_sio's open (which sets the line itself before it): the watch for settings made while
# they stay up starts there. The 8250 driver rewrites the modem-control register with every
# setting, so there only the lines going up start it.
function lines_now(up, time) {
    if (!open) return
    if (up && (chip == "ftdi" || !lines_up)) set_while_up = 0
    if (up && !lines_up) {
        rises++
        if (rises == 1) raised_at = time
    }
    if (!up && lines_up && rises == 1 && pulse < 0 && raised_at >= 0) {
        pulse = int((time - raised_at) * 1000000 + 0.5)
        lowered = 1
        lowered_when = set_while_up ? "after-settings" : "before-settings"
    }
    lines_up = up
}

# A rate or XON/XOFF set while the open's pulse is still up, after the driver's own open:
# the lines came down late.
function settings_applied() {
    if (rises == 1 && lines_up && !lowered) set_while_up = 1
}

function finish_session() {
    printf "session %d pulse_us=%d lowered=%s rises=%d lines_at_end=%s baud=%s format=%s flow=%s latency=%s",
           count, pulse, lowered_when, rises, lines_up ? "up" : "down", baud, format, flow, latency
    if (chip == "uart") printf " echo_before=%d echo_after=%d", echo_before, echo_after
    printf "\n"
    open = 0
}

chip == "ftdi" && /usb_serial_handle_control .* got control 0x4000,/ {
    begin_session(stamp($0))
}
# The modem-control request: bits 8 and 9 say which lines change, bits 0 and 1 to what.
chip == "ftdi" && /usb_serial_handle_control .* got control 0x4001,/ {
    value = hex(after_word($0, "value"))
    if (bit(value, 256)) dtr = bit(value, 1)
    if (bit(value, 512)) rts = bit(value, 2)
    lines_now(dtr || rts, stamp($0))
}
# The latency timer, which the low-latency request sets to 1 ms.
chip == "ftdi" && /usb_serial_handle_control .* got control 0x4009,/ {
    latency_now = hex(after_word($0, "value"))
    if (open) latency = latency ">" latency_now
}
chip == "ftdi" && /usb_serial_set_baud/ && open {
    baud = $NF
    settings_applied()
}
chip == "ftdi" && /usb_serial_set_data/ && open {
    # "parity N, data bits 8, stop bits 1"
    format = after_word($0, "bits") after_word($0, "parity") $NF
}
chip == "ftdi" && /usb_serial_set_flow_control/ && open {
    flow = $NF == 4 ? "xonxoff" : $NF == 0 ? "none" : "other" $NF
}
chip == "ftdi" && /usb_serial_set_xonxoff/ && open {
    # "xon 0x11 xoff 0x13"
    flow = flow "(" after_word($0, "xon") "," after_word($0, "xoff") ")"
    settings_applied()
}

# The 16550's modem-control register is at offset 4: DTR is bit 0, RTS bit 1, OUT2 bit 3.
chip == "uart" && /serial_write write addr 0x04 / && stamp($0) > after {
    value = hex($NF)
    if (bit(value, 8) && !out2) begin_session(stamp($0))
    out2 = bit(value, 8)
    lines_now(bit(value, 1) || bit(value, 2), stamp($0))
    if (!out2 && open) finish_session()
}
# What the UART sent before the program's "r": the kernel's echo of what came in, before the
# lines were lowered (the program's first call) and after.
chip == "uart" && /serial_write write addr 0x00 / && open && stamp($0) > after && !dlab {
    if ($NF == "0x72") answered = 1
    else if (!answered) {
        if (lowered) echo_after++
        else echo_before++
    }
}
# With the divisor latch open (line control bit 7), offset 0 is the divisor, not a character.
chip == "uart" && /serial_write write addr 0x03 / {
    dlab = bit(hex($NF), 128)
}
chip == "uart" && /serial_update_parameters/ && open && stamp($0) > after {
    # "baudrate=115200 parity='N' data=8 stop=1"
    baud = after_word($0, "baudrate")
    format = after_word($0, "data") after_word($0, "parity") after_word($0, "stop")
    # The driver applies the line as it was left at every open: only a change is a setting.
    if (baud format != last_line) settings_applied()
    last_line = baud format
}

END {
    if (open) finish_session()
}

BEGIN {
    latency_now = "none"
}
