#!/usr/bin/env python3
"""Turns a pixel-art text file into a 32x32, 16-colour .ico (one image, AND mask for transparency).

Text file format (UTF-8):
  - lines starting with '#' are comments;
  - legend lines 'X = colour' map one character to a colour of the standard
    16-colour VGA palette (names below) or to 'transparent';
  - after the line 'pixels:' come exactly 32 rows of exactly 32 characters,
    top row first, each character one pixel and present in the legend.

Usage: make_ico.py INPUT.txt OUTPUT.ico
"""

import struct
import sys

SIZE = 32
BITS_PER_PIXEL = 4

# The standard 16-colour VGA palette in its Windows order (index: name, (R, G, B)).
PALETTE = [
    ("black", (0x00, 0x00, 0x00)),
    ("maroon", (0x80, 0x00, 0x00)),
    ("green", (0x00, 0x80, 0x00)),
    ("olive", (0x80, 0x80, 0x00)),
    ("navy", (0x00, 0x00, 0x80)),
    ("purple", (0x80, 0x00, 0x80)),
    ("teal", (0x00, 0x80, 0x80)),
    ("silver", (0xC0, 0xC0, 0xC0)),
    ("gray", (0x80, 0x80, 0x80)),
    ("red", (0xFF, 0x00, 0x00)),
    ("lime", (0x00, 0xFF, 0x00)),
    ("yellow", (0xFF, 0xFF, 0x00)),
    ("blue", (0x00, 0x00, 0xFF)),
    ("fuchsia", (0xFF, 0x00, 0xFF)),
    ("aqua", (0x00, 0xFF, 0xFF)),
    ("white", (0xFF, 0xFF, 0xFF)),
]
PALETTE_INDEX = {name: index for index, (name, _) in enumerate(PALETTE)}
TRANSPARENT = None


class IconSourceError(Exception):
    pass


def parse_icon_text(text, source_name="<text>"):
    """Returns 32 rows of 32 entries: a palette index, or TRANSPARENT."""
    legend = {}
    rows = []
    in_pixels = False
    for line_number, raw in enumerate(text.splitlines(), start=1):
        line = raw.rstrip("\r\n")
        where = f"{source_name}:{line_number}"
        if in_pixels:
            if not line.strip():
                continue
            if len(line) != SIZE:
                raise IconSourceError(f"{where}: pixel row has {len(line)} characters, not {SIZE}")
            row = []
            for ch in line:
                if ch not in legend:
                    raise IconSourceError(f"{where}: character {ch!r} is not in the legend")
                row.append(legend[ch])
            rows.append(row)
            continue
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if stripped == "pixels:":
            in_pixels = True
            continue
        key, sep, value = line.partition("=")
        key = key.strip()
        value = value.strip().lower()
        if not sep or len(key) != 1:
            raise IconSourceError(f"{where}: expected 'X = colour', 'pixels:' or a comment")
        if key in legend:
            raise IconSourceError(f"{where}: character {key!r} is in the legend twice")
        if value == "transparent":
            legend[key] = TRANSPARENT
        elif value in PALETTE_INDEX:
            legend[key] = PALETTE_INDEX[value]
        else:
            raise IconSourceError(f"{where}: unknown colour {value!r}")
    if not in_pixels:
        raise IconSourceError(f"{source_name}: no 'pixels:' line")
    if len(rows) != SIZE:
        raise IconSourceError(f"{source_name}: {len(rows)} pixel rows, not {SIZE}")
    return rows


def padded_row_bytes(width, bits_per_pixel):
    """Bytes in one bitmap row: rows of a DIB are padded to a multiple of 4 bytes."""
    return (width * bits_per_pixel + 31) // 32 * 4


def build_ico(rows):
    """Builds the bytes of a one-image .ico: ICONDIR, ICONDIRENTRY, BITMAPINFOHEADER,
    palette, XOR bitmap and AND mask, both stored bottom-up."""
    xor_stride = padded_row_bytes(SIZE, BITS_PER_PIXEL)
    and_stride = padded_row_bytes(SIZE, 1)

    xor_bits = bytearray()
    and_bits = bytearray()
    for row in reversed(rows):  # a DIB's first row is the bottom one
        xor_row = bytearray(xor_stride)
        and_row = bytearray(and_stride)
        for x, pixel in enumerate(row):
            # Transparent pixels: colour 0 in the XOR image and a set AND bit,
            # so the screen shows through unchanged.
            index = 0 if pixel is TRANSPARENT else pixel
            if x % 2 == 0:
                xor_row[x // 2] |= index << 4
            else:
                xor_row[x // 2] |= index
            if pixel is TRANSPARENT:
                and_row[x // 8] |= 0x80 >> (x % 8)
        xor_bits += xor_row
        and_bits += and_row

    palette = bytearray()
    for _, (red, green, blue) in PALETTE:
        palette += struct.pack("<BBBB", blue, green, red, 0)  # RGBQUAD

    # BITMAPINFOHEADER: the height counts the XOR image and the AND mask together.
    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,             # biSize
        SIZE,           # biWidth
        SIZE * 2,       # biHeight
        1,              # biPlanes
        BITS_PER_PIXEL, # biBitCount
        0,              # biCompression: BI_RGB
        len(xor_bits) + len(and_bits),  # biSizeImage
        0, 0,           # biXPelsPerMeter, biYPelsPerMeter
        0, 0,           # biClrUsed (0: all 16), biClrImportant
    )
    image = info_header + palette + xor_bits + and_bits

    icon_dir = struct.pack("<HHH", 0, 1, 1)  # reserved, type 1 = icon, one image
    entry_size = 16
    icon_dir_entry = struct.pack(
        "<BBBBHHII",
        SIZE,            # bWidth
        SIZE,            # bHeight
        16,              # bColorCount
        0,               # bReserved
        1,               # wPlanes
        BITS_PER_PIXEL,  # wBitCount
        len(image),      # dwBytesInRes
        len(icon_dir) + entry_size,  # dwImageOffset
    )
    return icon_dir + icon_dir_entry + image


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_ico.py INPUT.txt OUTPUT.ico\n")
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            rows = parse_icon_text(f.read(), source)
    except (OSError, UnicodeDecodeError, IconSourceError) as e:
        sys.stderr.write(f"make_ico.py: {e}\n")
        return 1
    data = build_ico(rows)
    try:
        with open(target, "wb") as f:
            f.write(data)
    except OSError as e:
        sys.stderr.write(f"make_ico.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
