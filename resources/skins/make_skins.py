#!/usr/bin/env python3
"""Writes the 33 skins skin01.she .. skin33.she from skins.csv (format: skin/FORMAT.md).

Usage: make_skins.py [OUT_DIR]   (default: the folder of this script)
Each row gives the few colours a look is built from; the rest of the colour table is derived here.
"""
import csv
import os
import struct
import sys
import zlib

COLOUR_COUNT = 22
METRIC_COLUMNS = ["radius", "border_width", "group_radius", "group_style", "edge_style", "glow_size", "gap",
                  "face_style"]


def parse(hex_text):
    h = hex_text.strip().lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def grey(c):
    y = round(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])
    return (y, y, y)


def colour_table(row):
    bg = parse(row["background"])
    edit = parse(row["edit"])
    top = parse(row["face_top"])
    bottom = parse(row["face_bottom"])
    border = parse(row["border"])
    accent = parse(row["accent"])
    text = parse(row["button_text"])
    face_mid = mix(top, bottom, 0.5)
    disabled_face = mix(grey(face_mid), bg, 0.5)
    return [
        (bg, 255),                                   # Background
        (edit, 255),                                 # EditBackground
        (mix(darken(bg, 0.35), border, 0.35), 255),  # GroupFrameDark
        (lighten(bg, 0.7), 255),                     # GroupFrameLight
        (mix(bg, lighten(accent, 0.4), 0.35), 255),  # GroupCaptionBack
        (mix(darken(bg, 0.45), border, 0.25), 255),  # EdgeDark
        (lighten(bg, 0.75), 255),                    # EdgeLight
        (border, 255),                               # PlainBorder
        (border, 255),                               # ButtonBorder
        (top, 255),                                  # ButtonFaceTop
        (bottom, 255),                               # ButtonFaceBottom
        (mix(top, lighten(accent, 0.3), 0.45), 255),  # ButtonHotTop
        (mix(bottom, accent, 0.35), 255),            # ButtonHotBottom
        (darken(bottom, 0.12), 255),                 # ButtonPressedTop
        (darken(top, 0.08), 255),                    # ButtonPressedBottom
        (text, 255),                                 # ButtonText
        (mix(grey(text), disabled_face, 0.55), 255),  # ButtonDisabledText
        (disabled_face, 255),                        # ButtonDisabledFace
        (lighten(top, 0.55), 255),                   # ButtonHighlight
        (mix(border, accent, 0.5), 255),             # FocusMark
        (accent, 150),                               # Glow, alpha = strength
        ((0, 0, 0), 255),                            # GroupCaptionText
    ]


def skin_bytes(row):
    name = row["name"].encode("ascii")
    assert 1 <= len(name) <= 64
    colours = colour_table(row)
    assert len(colours) == COLOUR_COUNT
    metrics = [int(row[c]) for c in METRIC_COLUMNS]
    body = bytearray()
    body += bytes([len(name)]) + name
    body += bytes([COLOUR_COUNT])
    for (r, g, b), a in colours:
        body += bytes([r, g, b, a])
    body += bytes([len(metrics)]) + bytes(metrics)
    length = 16 + len(body)
    header = b".SHE" + struct.pack("<HHII", 1, 16, length, zlib.crc32(bytes(body)) & 0xFFFFFFFF)
    return header + bytes(body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else here
    with open(os.path.join(here, "skins.csv"), newline="", encoding="ascii") as f:
        rows = list(csv.DictReader(f))
    assert [int(r["no"]) for r in rows] == list(range(1, 34)), "skins.csv must number its rows 1 to 33"
    seen = set()
    for row in rows:
        data = skin_bytes(row)
        assert data[16 + 1 + data[16]:] not in seen, "two skins look the same: " + row["name"]
        seen.add(data[16 + 1 + data[16]:])
        with open(os.path.join(out_dir, "skin%02d.she" % int(row["no"])), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
