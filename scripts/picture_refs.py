"""What the reference scripts of the picture decoders share: the photo box's size, the tools, and the hash
of the part of a picture the box shows (fully transparent pixels count as one value)."""
import os

BOX_W, BOX_H = 352, 400
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "picture")
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def shown_hash(w, h, rgba):
    sw, sh = min(w, BOX_W), min(h, BOX_H)
    out = bytearray()
    for y in range(sh):
        row = rgba[y * w * 4:(y * w + sw) * 4]
        for x in range(sw):
            px = row[x * 4:x * 4 + 4]
            out += b"\0\0\0\0" if px[3] == 0 else px
    return fnv1a64(out)
