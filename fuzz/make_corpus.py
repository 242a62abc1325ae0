#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/: well-formed bus lines of every
command the windows handle, from the addresses that send them, and settings
files as the program writes them. Run from the top of the repository; the
output is committed, so a rerun changes nothing."""
import os
import random

rng = random.Random(12)
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

# Command: source addresses that send it.
COMMANDS = {
    0x01: [0x00, 0xD1],
    0x13: [0x11, 0x12, 0xE9, 0xEB, 0x19, 0x1C],
    0x18: [0x21, 0x22, 0x23, 0x24, 0x25],
    0x41: [0x71, 0x72, 0xC9, 0xCA],
    0x45: [0x79, 0x7A, 0xB1, 0xB2, 0xE1],
    0x49: [0x81, 0x82],
    0x4B: [0x98, 0x9F, 0xB9, 0xF8],
    0xC1: [0x31, 0x32, 0x33, 0x34, 0x35],
    0xC3: [0x19, 0x1A],
    0xC6: [0x11, 0x12, 0x13, 0x14],
    0xCD: [0xE9, 0xEA],
    0x82: [0x21, 0x25],
    0x9B: [0x31, 0x35],
    0xA0: [0xD1, 0xD7],
    0xA1: [0x21, 0x31, 0xD1],
    0xA2: [0x21], 0xA3: [0x22], 0xA4: [0x23], 0xA5: [0x24],
    0xA6: [0x31], 0xA7: [0x32], 0xB0: [0x31], 0xB1: [0x33],
    0x3A: [0xD1, 0xD2], 0x3B: [0xD1],
}


def pair(b):
    return "%02X" % b


def line(cmd, source, data, dest=0x00, chan=0x00):
    return "[T" + pair(cmd) + "R" + pair(dest) + pair(source) + "H" + pair(chan) + "M" + "".join(pair(b) for b in data)


def data_for(cmd):
    if cmd == 0x01:
        return [rng.choice([0, 1, 2, 3])]
    n = rng.choice([0, 1, 2, 2, 3, 4, 6, 8, 16])
    return [rng.choice([0, 1, 2, 4, 8, 0x10, 0x80, 0xFF, rng.randrange(256)]) for _ in range(n)]


def write(target, name, content):
    folder = os.path.join(here, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


# Codec: one line each, no carriage return.
for cmd, sources in sorted(COMMANDS.items()):
    for source in sources:
        write("fuzz_codec", "cmd%02X-src%02X" % (cmd, source), line(cmd, source, data_for(cmd)).encode())
write("fuzz_codec", "linkok", b"[LINKOK]")
write("fuzz_codec", "request", b"[R21T11H0102]")

# Receive path: a first byte for the read size, then lines ended by CR.
for cmd, sources in sorted(COMMANDS.items()):
    text = "".join(line(cmd, s, data_for(cmd)) + "\r" for s in sources)
    write("fuzz_receive", "cmd%02X" % cmd, bytes([rng.choice([0, 1, 7, 24])]) + text.encode())
mix = []
for _ in range(40):
    cmd = rng.choice(sorted(COMMANDS))
    mix.append(line(cmd, rng.choice(COMMANDS[cmd]), data_for(cmd)))
mix.insert(5, "[LINKOK]")
mix.insert(20, "garbage \x01\x7f line")
write("fuzz_receive", "mix", b"\x00" + ("\r".join(mix) + "\r").encode("latin-1"))
write("fuzz_receive", "mix-split", b"\x05" + ("\r".join(mix) + "\r").encode("latin-1"))

# Settings: files as the program writes them, then bytes for the reads and
# the write (the file is the first string of the input; "\\" ends it).
SETTINGS = [
    "[Main]\nLeft=50\nTop=50\nAppWidth=1024\nMacroMode=1\nTouchscreen=0\nMonitorSwitch=2\nCurrentRelay=1\n",
    "[Switch-1]\nAntenna-1=Beam\nAntenna-2=Dipole\nAntenna-3=\n[Names]\nRadio1=K3\nRadio2=Second\n",
    "[Comm]\r\nUsbPort=/dev/ttyUSB0\r\r\nLegacy=1\r\n[Main]\r\nTop=7\r\n",
    "; notes\n[Device]\nType_1=2\nUnitId_1=1\nSwitch_1=1\n\n[Macros-160]\nName1=Yagi\nController1-1=3\nAddress1-1=2\n",
    "[Switch-1]\nAntenna-1=Br\xe4u\n[Relay Driver-1]\nRelay-1=Amp\nRelay-16=Spare",
]
for i, text in enumerate(SETTINGS):
    raw = text.encode("latin-1").replace(b"\\", b"\\\\")
    write("fuzz_settings", "file%d" % i, raw + b"\\n" + bytes(rng.randrange(256) for _ in range(48)))
