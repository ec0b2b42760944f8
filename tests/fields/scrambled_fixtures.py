#!/usr/bin/env python3
"""Writes the scrambled file images that fieldfile_test.cpp pins.

An independent model of the keyed byte scrambler (a keyed XOR stream whose
running state is fed back with every scrambled byte) and of the field file
forms, so that the fixtures do not come from the code under test. Run it and
paste its lines into the test when a fixture is added.
"""

M = 0xFFFFFFFF
CODE = 0x5A17C3E9


def mix(s, i):
    s = ((s >> 9) | (s << 23)) & M
    s = (s + 0x2F6B91D5) & M
    if i % 3 == 0:
        s = (s + 0x0000001B) & M
    if i % 5 == 0:
        s = (s - 0x00000035) & M
    return s ^ (0x4C1D7E29 if i % 2 == 0 else 0x91B35A6E)


def scramble(data, key):
    s, out = key, []
    for i, b in enumerate(data):
        c = b ^ (s & 0xFF)
        out.append(c)
        s ^= (key + (c - 256 if c >= 128 else c)) & M
        s = mix(s, i)
    return bytes(out)


def counted(data, key):
    n, head = len(data), []
    while True:
        head.append((n & 127) | (128 if n >= 128 else 0))
        if n < 128:
            break
        n >>= 7
    return bytes(head) + (scramble(data, key) if data else b"")


FIXTURES = [
    ("L", "int 1", scramble((1).to_bytes(4, "little"), CODE)),
    ("I", "short -2", scramble((-2 & 0xFFFF).to_bytes(2, "little"), CODE)),
    ("H", "char A", scramble(b"A", CODE)),
    ("B", "bool true", scramble(b"\x01", CODE)),
    ("U", "2^64-1", scramble(b"\xff" * 8, CODE)),
    ("F", "double 1.5", scramble(bytes.fromhex("000000000000F83F"), CODE)),
    ("S", "float 1.5", scramble(bytes.fromhex("0000C03F"), CODE)),
    ("C", "12.34", scramble((1234).to_bytes(8, "little") + (2).to_bytes(4, "little") + bytes(4), CODE)),
    ("T", "abc", counted(b"abc", CODE)),
    ("T", "empty", counted(b"", CODE)),
    ("D", "1 Jan 2000", counted(bytes.fromhex("07D0010100000000"), CODE)),
    ("=", "formula X+1", counted(b"X+1", CODE)),
    ("l", "1, 2", bytes([2]) + scramble((1).to_bytes(4, "little"), CODE) + scramble((2).to_bytes(4, "little"), CODE)),
]

if __name__ == "__main__":
    for letter, what, data in FIXTURES:
        print(f'{{\'{letter}\', "{what}", "{data.hex(" ").upper()}"}},')
