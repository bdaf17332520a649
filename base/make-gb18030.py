#!/usr/bin/env python3
"""Makes the tables of our GB18030 codec (base/Gb18030.cpp) as a C++ source file.

Python's "gb18030" codec implements the 2000 edition. The tables follow GB 18030-2022 (in force since
August 2023) with the two-byte codes of code page 936 kept for writing:
- Reading: the two-byte codes as GB 18030-2022 gives them: Python's mapping with the changes of 2005 (A8BC
  and six ideographs of extension B) and the 18 of 2022 (codes that held private-use stand-ins now give the
  real characters). The
  four-byte codes of the BMP as the 2000 edition assigns them: the 19 that later editions moved to the
  private use area or left unassigned still read as the characters earlier writers meant by them.
- Writing: every character code page 936 holds is written with the code Windows gives it (GBK text stays
  byte for byte what code page 936 gives), then the GB 18030-2022 two-byte codes, then the four-byte ones.

Code page 936 is Python's "gbk" codec, the user-defined areas as GB18030 maps them (U+E000..U+E765), and
every other code GBK leaves unassigned in code order from U+E766 (Microsoft's table; the Wine tests check
every code against the system's).

usage: make-gb18030.py OUTPUT.cpp
"""
import sys

LEADS = range(0x81, 0xFF)
TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
EURO = 0x20AC

# Two-byte codes whose character changed after the 2000 edition: (code, character). 2005: A8BC and the six
# ideographs of extension B. 2022: the vertical punctuation and the ideographs U+9FB4..U+9FBB, which had only
# private-use stand-ins before.
LATER_EDITIONS = [
    (0xA8BC, 0x1E3F),
    (0xA6D9, 0xFE10), (0xA6DA, 0xFE12), (0xA6DB, 0xFE11), (0xA6DC, 0xFE13), (0xA6DD, 0xFE14),
    (0xA6DE, 0xFE15), (0xA6DF, 0xFE16), (0xA6EC, 0xFE17), (0xA6ED, 0xFE18), (0xA6F3, 0xFE19),
    (0xFE51, 0x20087), (0xFE52, 0x20089), (0xFE53, 0x200CC), (0xFE59, 0x9FB4), (0xFE61, 0x9FB5),
    (0xFE66, 0x9FB6), (0xFE67, 0x9FB7), (0xFE6C, 0x215D7), (0xFE6D, 0x9FB8), (0xFE76, 0x2298F),
    (0xFE7E, 0x9FB9), (0xFE90, 0x9FBA), (0xFE91, 0x241FE), (0xFEA0, 0x9FBB),
]


def two_byte_codes():
    for lead in LEADS:
        for trail in TRAILS:
            yield (lead << 8) | trail


def decode(code, codec):
    try:
        text = bytes([code >> 8, code & 0xFF]).decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1:
        raise ValueError("%04X gives %r in %s" % (code, text, codec))
    return ord(text)


def cp936():
    table, unassigned = {}, []
    for code in two_byte_codes():
        c = decode(code, "gbk")
        if c is None:
            c = decode(code, "gb18030")
            if not 0xE000 <= c <= 0xE765:
                unassigned.append(code)
                continue
        table[code] = c
    for i, code in enumerate(unassigned):
        table[code] = 0xE766 + i
    if unassigned and table[unassigned[-1]] != 0xE864:
        raise ValueError("the unassigned GBK codes do not end at U+E864")
    return table


def four_byte_ranges():
    """(linear index of the code, first code point) of each run of the BMP's four-byte codes."""
    ranges = []
    last = None
    for c in range(0x80, 0x10000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        b = chr(c).encode("gb18030")
        if len(b) != 4:
            continue
        linear = linear_of(b)
        if last is None or linear != last[0] + 1 or c != last[1] + 1:
            ranges.append((linear, c))
        last = (linear, c)
    if any(a[1] >= b[1] for a, b in zip(ranges, ranges[1:])):
        raise ValueError("the four-byte runs of the BMP are not in code point order")
    if last != (39419, 0xFFFF):
        raise ValueError("the four-byte codes of the BMP do not end at 8431A439")
    return ranges


def linear_of(b):
    return (((b[0] - 0x81) * 10 + b[1] - 0x30) * 126 + b[2] - 0x81) * 10 + b[3] - 0x30


def own_four_byte_codes(windows):
    """(linear index, character) for the characters of the BMP that code page 936 lacks and GB18030-2000 puts
    at a two-byte code, which 936 reads as a private-use stand-in. The program's own texts keep 936's two-byte
    codes, so each such character takes the four-byte code GB18030-2000 gives its stand-in."""
    held = set(windows.values()) | {EURO}
    codes = []
    for c in range(0x80, 0x10000):
        if 0xD800 <= c <= 0xDFFF or c in held:
            continue
        b = chr(c).encode("gb18030")
        if len(b) == 4:
            continue
        standIn = windows[(b[0] << 8) | b[1]]
        code = chr(standIn).encode("gb18030")
        if len(code) != 4:
            raise ValueError("U+%04X's stand-in has no four-byte code" % c)
        codes.append((linear_of(code), c))
    return codes


def main(output):
    reading = {code: decode(code, "gb18030") for code in two_byte_codes()}
    for code, c in LATER_EDITIONS:
        if not 0xE000 <= reading[code] <= 0xF8FF:
            raise ValueError("%04X was no private-use stand-in" % code)
        reading[code] = c
    windows = cp936()
    writing = {}
    for code, c in windows.items():
        writing.setdefault(c, code)
    for code, c in reading.items():
        if c != EURO:  # code page 936 writes the euro sign as the single byte 80
            writing.setdefault(c, code)
    ranges = four_byte_ranges()
    own = own_four_byte_codes(windows)
    with open(output, "w", encoding="ascii") as out:
        out.write("// Made by base/make-gb18030.py from Python's gb18030 and gbk codecs; do not edit.\n")
        out.write('#include "base/Gb18030Table.h"\n\nnamespace base::gb18030 {\n\n')
        out.write("const char32_t kTwoByte[%d] = {\n" % len(reading))
        values = [reading[code] for code in two_byte_codes()]
        for i in range(0, len(values), 12):
            out.write("    " + " ".join("0x%X," % v for v in values[i:i + 12]) + "\n")
        out.write("};\n\n")
        pairs = sorted(writing.items())
        out.write("const Encoding kTwoByteByCodePoint[%d] = {\n" % len(pairs))
        for i in range(0, len(pairs), 6):
            out.write("    " + " ".join("{0x%X, 0x%04X}," % p for p in pairs[i:i + 6]) + "\n")
        out.write("};\n\n")
        out.write("const FourByteRange kFourByteBmp[%d] = {\n" % len(ranges))
        for i in range(0, len(ranges), 6):
            out.write("    " + " ".join("{%d, 0x%X}," % r for r in ranges[i:i + 6]) + "\n")
        out.write("};\n\n")
        out.write("const FourByteRange kOwnFourByte[%d] = {\n" % len(own))
        for i in range(0, len(own), 6):
            out.write("    " + " ".join("{%d, 0x%X}," % r for r in own[i:i + 6]) + "\n")
        out.write("};\n\n")
        out.write("const size_t kOwnFourByteSize = %d;\n" % len(own))
        out.write("const size_t kTwoByteByCodePointSize = %d;\n" % len(pairs))
        out.write("const size_t kFourByteBmpSize = %d;\n\n}  // namespace base::gb18030\n" % len(ranges))
    print("gb18030: %d two-byte codes, %d written by code point, %d four-byte runs of the BMP"
          % (len(reading), len(pairs), len(ranges)))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
