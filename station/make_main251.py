#!/usr/bin/env python3
"""Writes station/Main.251, the controller program image that ships with Torvik.

The image is Intel HEX with records of 16 data bytes in three regions separated by address
gaps: the program at 0x8000 (entered at 0x8200), its tables at 0xC800 and a small parameter
page at 0xF800, then the end record. Its bytes come from a fixed seed so that the file only
changes when this script does.
"""
import sys

REGIONS = [
    (0x8000, 0xC000 - 0x8000 - 8),  # the program; its last record is a short one
    (0xC800, 0x2800),               # tables
    (0xF800, 0x0400),               # parameter page
]


def image_bytes(address, length, state):
    out = bytearray()
    for i in range(length):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((state >> 16) & 0xFF)
    return out, state


def record(address, rtype, data):
    body = bytes([len(data), address >> 8, address & 0xFF, rtype]) + bytes(data)
    check = (-sum(body)) & 0xFF
    return ":" + body.hex().upper() + "%02X" % check


def main(path):
    lines = []
    state = 0x251
    for start, length in REGIONS:
        data, state = image_bytes(start, length, state)
        if start == 0x8000:
            # Reset vector: a long jump to the program's entry at 0x8200.
            data[0:3] = bytes([0x02, 0x82, 0x00])
        for off in range(0, length, 16):
            lines.append(record(start + off, 0, data[off:off + 16]))
    lines.append(record(0, 1, b""))
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Main.251")
