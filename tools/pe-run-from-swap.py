#!/usr/bin/env python3
"""Marks PE images to run from swap: Windows then copies an image started from a removable or
network drive into the paging file first, so that pulling the stick or losing the share does not
bring down the running program. GNU ld has no option for these two header bits.

    pe-run-from-swap.py FILE...

Sets IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP and IMAGE_FILE_NET_RUN_FROM_SWAP in the COFF header's
characteristics and brings the optional header's checksum up to date (a checksum of 0, "none",
stays 0). A file that has them already is left untouched.
"""

import struct
import sys

REMOVABLE_RUN_FROM_SWAP = 0x0400
NET_RUN_FROM_SWAP = 0x0800
RUN_FROM_SWAP = REMOVABLE_RUN_FROM_SWAP | NET_RUN_FROM_SWAP


def checksum(image, checksum_at):
    """The image checksum as the system computes it: 16-bit words added with end-around carry,
    the checksum field itself left out, plus the file's length."""
    padded = image + b"\0" * (len(image) % 2)
    words = struct.unpack(f"<{len(padded) // 2}H", padded)
    skipped = checksum_at // 2
    total = sum(words) - words[skipped] - words[skipped + 1]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def headers(image):
    """Offsets of the COFF characteristics and of the optional header's checksum."""
    if image[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    coff = pe + 4
    optional = coff + 20
    characteristics_at = coff + 18
    checksum_at = optional + 64  # the same place in PE32 and PE32+ optional headers
    if struct.unpack_from("<H", image, coff + 16)[0] < 68:
        raise ValueError("optional header too short")
    return characteristics_at, checksum_at


def mark(path):
    with open(path, "rb") as file:
        image = bytearray(file.read())
    characteristics_at, checksum_at = headers(image)
    characteristics = struct.unpack_from("<H", image, characteristics_at)[0]
    if characteristics & RUN_FROM_SWAP == RUN_FROM_SWAP:
        return False
    stored = struct.unpack_from("<I", image, checksum_at)[0]
    if stored and stored != checksum(bytes(image), checksum_at):
        # A checksum we would not reproduce: better stop than write a wrong one.
        raise ValueError(f"stored checksum {stored:#x} does not match the file")
    struct.pack_into("<H", image, characteristics_at, characteristics | RUN_FROM_SWAP)
    if stored:
        struct.pack_into("<I", image, checksum_at, checksum(bytes(image), checksum_at))
    with open(path, "wb") as file:
        file.write(image)
    return True


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for path in paths:
        try:
            mark(path)
        except (OSError, ValueError, struct.error) as error:
            print(f"{path}: {error}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
