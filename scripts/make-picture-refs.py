#!/usr/bin/env python3
"""Writes tests/data/picture/bmp-ico-refs.tsv: for each BMP/ICO/CUR peer file with a reference picture,
the reference's natural size and an FNV-1a 64 hash of the RGBA bytes of its visible top-left part
(at most 352 x 400, the photo box), so that the C++ corpus test needs no PNG decoder.

Run once after the corpus changes:  scripts/make-picture-refs.py [CORPUS_DIR]
Needs ImageMagick's convert and identify (the real ones in /usr/bin).

Modes (applied to both sides before hashing, see BmpIcoTestUtil.h):
  visible  pixels with alpha 0 become 0,0,0,0 (what a transparent pixel holds does not matter)
  opaque   alpha is not compared, and our picture must be fully opaque: the reference reads a byte as
           alpha that we treat as unused (32-bit BI_RGB's fourth byte), or keeps an all-zero alpha
  tol1     each channel within 1 of the reference, whose pixels are kept in tests/data/picture/bmp-ico-raw/
"""
import os
import subprocess
import sys

BOX_W, BOX_H = 352, 400
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "picture", "bmp-ico-refs.tsv")

# Reference or comparison chosen against the default, with the reason: file -> (reference, mode, note).
# A reference "entry:N" is entry N (from 0) of the file itself, as ImageMagick reads it.
OPAQUE_32 = "32-bit BI_RGB: the fourth byte is unused, the picture is opaque"
ALL_ZERO_ALPHA = "alpha mask present but every alpha is 0: shown opaque"
WIDE_CHANNELS = "channels wider than 8 bits: the reference rounds differently, +-1"
POLICY = {
    "bmp/bmpsuite/g/pal8nonsquare.bmp": ("bmp/bmpsuite/reference/pal8nonsquare-e.png", "visible",
                                         "shown at its stored size, not stretched"),
    "bmp/bmpsuite/q/rgb32-111110.bmp": (None, "tol1", WIDE_CHANNELS),
    "bmp/bmpsuite/q/rgb32-7187.bmp": (None, "tol1", WIDE_CHANNELS),
    "bmp/bmpsuite/q/rgba32-61754.bmp": (None, "tol1", WIDE_CHANNELS),
    "bmp/bmpsuite/q/rgba32-81284.bmp": (None, "tol1", WIDE_CHANNELS),
    "bmp/image-rs/images/V3_A1_R5_G5_B5.bmp": (None, "opaque", ALL_ZERO_ALPHA),
    "bmp/image-rs/images/V3_A1_R5_G5_B5_Top_Down.bmp": (None, "opaque", ALL_ZERO_ALPHA),
    "bmp/image-rs/images/V3_A4_R4_G4_B4.bmp": (None, "opaque", ALL_ZERO_ALPHA),
    "bmp/image-rs/images/V3_A4_R4_G4_B4_Top_Down.bmp": (None, "opaque", ALL_ZERO_ALPHA),
    "bmp/pillow/rgb32bf-abgr.bmp": (None, "opaque", ALL_ZERO_ALPHA),
    "bmp/wine/dlls_mf_tests_rgb32frame.bmp": (None, "opaque", OPAQUE_32),
    "bmp/image-rs/images/V5_A8_R8_G8_B8_Rgb.bmp": (None, "opaque", OPAQUE_32),
    "bmp/wine/dlls_comctl32_idb_cmdlink.bmp": (None, "opaque", OPAQUE_32),
    "bmp/wine/dlls_comctl32_tests_bmp1x1_32bpp.bmp": (None, "opaque", OPAQUE_32),
    "bmp/wine/dlls_user32_tests_bmp1x1_32bpp.bmp": (None, "opaque", OPAQUE_32),
    "bmp/wine/dlls_mf_tests_rgb32frame-vp.bmp": (None, "opaque", OPAQUE_32),
    "bmp/wine/dlls_user32_resources_obm_btncorners.bmp": (None, "opaque", "a palette bitmap is opaque"),
    "bmp/wine/dlls_user32_resources_obm_btsize.bmp": (None, "opaque", "a palette bitmap is opaque"),
    "bmp/wine/dlls_user32_resources_obm_check.bmp": (None, "opaque", "a palette bitmap is opaque"),
    "ico/iconized-extra/order/icon.ico": ("ico/iconized-extra/order/icon-2.png", "visible",
                                          "equal entries: the first listed wins (icon-2.png shows it)"),
    "ico/iconized-extra/order/icon_gap.ico": ("ico/iconized-extra/order/icon-2.png", "visible",
                                              "equal entries: the first listed wins (icon-2.png shows it)"),
    "ico/iconized-extra/order/icon_reorder.ico": ("ico/iconized-extra/order/icon-1.png", "visible",
                                                  "equal entries: the first listed wins (icon-1.png shows it)"),
    "ico/mozilla-reftest/ico-mixed/mixed-bmp-png.ico": ("ico/mozilla-reftest/ico-mixed/mixed-bmp-png48.png",
                                                        "visible", "largest entry that fits the box: 48 x 48"),
    "ico/pillow/python.ico": ("entry:2", "visible", "largest entry that fits the box: 48 x 48 (third)"),
}
# Files with a reference that we deliberately do not draw the same way: no pixel comparison.
SKIP = {
    "bmp/bmpsuite/q/pal1huffmsb.bmp": "OS/2 Huffman 1D: Unsupported",
    "bmp/bmpsuite/q/rgb24png.bmp": "embedded PNG: Unsupported",
    "bmp/bmpsuite/q/rgb24rle24.bmp": "OS/2 RLE24: Unsupported",
    "bmp/bmpsuite/q/rgba64.bmp": "64 bits per pixel: Unsupported",
    "bmp/bmpsuite/x/ba-bm.bmp": "OS/2 bitmap array: not a BM file",
    "bmp/bmpsuite/q/rgb24prof2.bmp": "colour profiles are not applied",
    "bmp/pillow/mmap_error.bmp": "pixel offset points into the palette; only one reader's reference",
    "bmp/wine/dlls_mf_tests_nv12frame-grabber.bmp": "planes 0: refused",
    "bmp/wine/dlls_mf_tests_rgb32frame-grabber.bmp": "planes 0: refused",
    "ico/pillow/decompression_bomb.ico": "its bitmap claims 65535 x 32767 and lacks the bytes: shown partly",
}
RAW_DIR = os.path.join(os.path.dirname(OUT), "bmp-ico-raw")


def bmpsuite_refs(corpus):
    refs = {}
    path = os.path.join(corpus, "bmp/bmpsuite/reference/MAP.tsv")
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 2 or cols[1].strip() == "-":
                continue
            first = cols[1].split()[0]
            if first.endswith(".png"):
                refs["bmp/bmpsuite/" + cols[0]] = "bmp/bmpsuite/reference/" + first
    return refs


def find_reference(corpus, rel):
    d, name = os.path.split(rel)
    stem = os.path.splitext(name)[0]
    for cand in (os.path.join(d, "reference-consensus", name + ".png"),
                 os.path.join(os.path.dirname(d), "reference", name + ".png"),
                 os.path.join(d, "reference", stem + ".png"),
                 os.path.join(d, stem + ".png")):
        if os.path.isfile(os.path.join(corpus, cand)):
            return cand
    return None


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def normalise(rgba, mode):
    out = bytearray(rgba)
    for i in range(0, len(out), 4):
        if mode == "opaque":
            out[i + 3] = 255
        elif out[i + 3] == 0:
            out[i:i + 4] = b"\0\0\0\0"
    return bytes(out)


def reference_pixels(path, source=None):
    frame = "[0]"
    if path.startswith("entry:"):
        path, frame = source, "[%s]" % path.split(":")[1]
    w, h = map(int, subprocess.check_output([IDENTIFY, "-format", "%w %h", path + frame]).split())
    sw, sh = min(w, BOX_W), min(h, BOX_H)
    raw = subprocess.check_output([CONVERT, path + frame, "-crop", "%dx%d+0+0" % (sw, sh), "+repage",
                                   "-depth", "8", "rgba:-"])
    assert len(raw) == sw * sh * 4, path
    return w, h, raw


def main():
    corpus = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "corpus"))
    suite = bmpsuite_refs(corpus)
    rows = []
    for top in ("bmp", "ico", "cur"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(corpus, top)):
            dirnames[:] = sorted(x for x in dirnames if x not in ("reference", "reference-consensus"))
            for name in sorted(filenames):
                if not name.lower().endswith((".bmp", ".ico", ".cur")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), corpus)
                if rel in SKIP:
                    continue
                ref = suite.get(rel) if rel.startswith("bmp/bmpsuite/") else find_reference(corpus, rel)
                mode, note = "visible", ""
                if rel in POLICY:
                    ref, mode, note = POLICY[rel][0] or ref, POLICY[rel][1], POLICY[rel][2]
                if not ref:
                    continue
                w, h, raw = reference_pixels(ref if ref.startswith("entry:") else os.path.join(corpus, ref),
                                             os.path.join(corpus, rel))
                if mode == "tol1":
                    # Kept whole: a hash cannot allow +-1.
                    os.makedirs(RAW_DIR, exist_ok=True)
                    with open(os.path.join(RAW_DIR, rel.replace("/", "_") + ".rgba"), "wb") as f:
                        f.write(raw)
                rows.append((rel, ref, w, h, mode, "%016x" % fnv1a64(normalise(raw, mode)), note))
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("# file\treference\twidth\theight\tmode\tfnv1a64\tnote  (written by scripts/make-picture-refs.py)\n")
        for r in rows:
            f.write("%s\t%s\t%d\t%d\t%s\t%s\t%s\n" % r)
    print("%d references -> %s" % (len(rows), os.path.relpath(OUT)))


if __name__ == "__main__":
    main()
