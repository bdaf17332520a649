#!/usr/bin/env python3
"""Writes tests/data/picture/{gif,pcx,jpeg}-refs.tsv from the peer corpus: for every file with a
reference we trust, the natural size and the FNV-1a-64 of the RGBA bytes of the region the photo box
shows (the top-left min(w, 352) x min(h, 400); pixels with alpha 0 count as 0,0,0,0).

Run once when the corpus changes:  scripts/make-picture-refs-gif-pcx-jpeg.py [CORPUS_DIR]
Needs Debian's imagemagick (/usr/bin/convert, /usr/bin/identify) and libjpeg-turbo-progs (djpeg); the
tests themselves need neither.

References, best first:
  GIF   the Ancell suite's expected first frame; giflib's gif2rgb output of single-image files;
        wuffs' expected palette indexes; image-rs and SDL_image reference PNGs; the consensus PNGs.
  PCX   kimageformats' and SDL_image's expected PNGs, the PNGs the writer tests were made from,
        the consensus PNGs; for RGBA files without one, ImageMagick (never for 1-bit files: it
        inverts them).
  JPEG  djpeg of the same libjpeg-turbo the program links (same IDCT and upsampling, so exact),
        except for truncated files (djpeg pads what is missing; the box does not show it).
A row whose file we decode differently on purpose carries `policy:<reason>` instead of a hash; the
corpus test then checks only that the file decodes without harm and gives the size.
"""
import os
import re
import struct
import subprocess
import sys

from picture_refs import BOX_H, BOX_W, CONVERT, HERE, IDENTIFY, OUT, fnv1a64, shown_hash  # noqa: F401


def run(args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)


def image_rgba(path):
    """Any picture ImageMagick reads (used for PNG references): (w, h, rgba)."""
    size = run([IDENTIFY, "-format", "%w %h\n", path + "[0]"]).stdout.split()
    w, h = int(size[0]), int(size[1])
    data = run([CONVERT, path + "[0]", "-depth", "8", "rgba:-"]).stdout
    assert len(data) == w * h * 4, path
    return w, h, data


def pnm_rgba(pnm):
    """Binary PGM/PPM to (w, h, rgba)."""
    m = re.match(rb"(P[56])\s+(\d+)\s+(\d+)\s+(\d+)\s", pnm)
    kind, w, h = m.group(1), int(m.group(2)), int(m.group(3))
    body = pnm[m.end():]
    out = bytearray()
    if kind == b"P5":
        for v in body[:w * h]:
            out += bytes((v, v, v, 255))
    else:
        for i in range(w * h):
            out += body[i * 3:i * 3 + 3] + b"\xff"
    return w, h, bytes(out)


def rgb_rgba(rgb, w, h):
    out = bytearray()
    for i in range(w * h):
        out += rgb[i * 3:i * 3 + 3] + b"\xff"
    return bytes(out)


def gif_screen(path):
    with open(path, "rb") as f:
        head = f.read(10)
    return struct.unpack("<HH", head[6:10])


def row(rel, w, h, value, source):
    return "%s\t%d\t%d\t%s\t%s" % (rel, w, h, value, source)


# Files we show differently from their reference, and why.
GIF_POLICY = {
    "ancell-gif-test-suite/images-combine.gif": "first image only; the suite composites every image up to a delay",
    "ancell-gif-test-suite/images-overlap.gif": "first image only; the suite composites every image up to a delay",
    "ancell-gif-test-suite/image-overlap-bg.gif": "first image only; the suite composites every image up to a delay",
    "ancell-gif-test-suite/high-color.gif": "first image only; the suite composites every image up to a delay",
    "ancell-gif-test-suite/dispose-restore-previous.gif": "first image only; the suite composites every image up to a delay",
}
PCX_POLICY = {}
JPEG_POLICY = {}


def gif_rows(corpus):
    rows = []
    base = os.path.join(corpus, "gif")
    for dirpath, _, files in sorted(os.walk(base)):
        for name in sorted(files):
            if not name.endswith(".gif"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, base)
            stem = name[:-4]
            w, h = gif_screen(path)
            if rel in GIF_POLICY:
                rows.append(row(rel, w, h, "policy:" + GIF_POLICY[rel], "-"))
                continue
            ref = None
            conf = os.path.join(dirpath, stem + ".conf")
            if os.path.exists(conf):
                text = open(conf).read()
                frames = re.search(r"^frames = (.*)$", text, re.M).group(1).strip()
                if not frames:
                    continue  # the suite expects no picture: the corpus test checks the error
                sect = re.search(r"\[frame0\]\n((?:\w+ = .*\n)+)", text).group(1)
                m = re.search(r"^pixels = (.*)$", sect, re.M)
                if m:
                    data = open(os.path.join(dirpath, m.group(1).strip()), "rb").read()
                    ref = (w, h, data, "ancell")
                else:
                    img = re.search(r"^image = (.*)$", sect, re.M).group(1).strip()
                    ref = image_rgba(os.path.join(dirpath, img)) + ("ancell",)
            if ref is None and dirpath.endswith("giflib") and stem in (
                    "gifgrid", "porsche", "solid2", "treescap", "treescap-interlaced"):
                rgb = open(os.path.join(dirpath, "reference", stem + ".rgb"), "rb").read()
                ref = (w, h, rgb_rgba(rgb, w, h), "gif2rgb")
            if ref is None:
                idx = os.path.join(dirpath, stem + ".indexes")
                pal = os.path.join(dirpath, stem + ".palette")
                if os.path.exists(idx) and os.path.exists(pal):
                    indexes = open(idx, "rb").read()
                    palette = open(pal, "rb").read()  # 256 x BGRA
                    out = bytearray()
                    for v in indexes[:w * h]:
                        b, g, r, a = palette[v * 4:v * 4 + 4]
                        out += bytes((r, g, b, a))
                    if len(out) == w * h * 4:
                        ref = (w, h, bytes(out), "wuffs-indexes")
            if ref is None:
                for cand, source in (
                        (path.replace("/images/", "/reference/") + ".png", "image-rs"),
                        (os.path.join(dirpath, "reference", stem + ".png"), "upstream-png"),
                        (os.path.join(dirpath, "reference-consensus", name + ".png"), "consensus")):
                    if os.path.isfile(cand):
                        ref = image_rgba(cand) + (source,)
                        break
            if ref is None:
                continue
            rw, rh, data, source = ref
            rows.append(row(rel, rw, rh, shown_hash(rw, rh, data), source))
    return rows


def pcx_rows(corpus):
    rows = []
    base = os.path.join(corpus, "pcx")
    for dirpath, _, files in sorted(os.walk(base)):
        for name in sorted(files):
            if not (name.endswith(".pcx") or name.endswith(".bin")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, base)
            stem = name.rsplit(".", 1)[0]
            ref = None
            for cand, source in ((os.path.join(dirpath, stem + ".png"), "upstream-png"),
                                 (os.path.join(dirpath, "reference", stem + ".png"), "upstream-png"),
                                 (os.path.join(dirpath, "reference-consensus", name + ".png"), "consensus")):
                if os.path.isfile(cand):
                    ref = image_rgba(cand) + (source,)
                    break
            if ref is None and open(path, "rb").read(66)[65:66] == b"\x04":
                # Four planes of 8 bits: RGBA, as ImageMagick and kimageformats (the writer) read it;
                # netpbm takes the fourth plane for something else.
                ref = image_rgba(path) + ("imagemagick-rgba",)
            if rel in PCX_POLICY:
                w, h = (ref[0], ref[1]) if ref else (0, 0)
                rows.append(row(rel, w, h, "policy:" + PCX_POLICY[rel], "-"))
                continue
            if ref is None:
                continue
            rw, rh, data, source = ref
            rows.append(row(rel, rw, rh, shown_hash(rw, rh, data), source))
    return rows


def jpeg_rows(corpus):
    rows = []
    base = os.path.join(corpus, "jpeg")
    for dirpath, _, files in sorted(os.walk(base)):
        for name in sorted(files):
            if not re.search(r"\.(jpe?g|mpo)$", name):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, base)
            res = subprocess.run(["djpeg", "-pnm", path], capture_output=True, check=False)
            # djpeg exits 2 after a warning: stray bytes before a marker leave the picture as it is, but
            # after "Premature end" it pads the rest, which the box does not show.
            if not res.stdout or res.returncode not in (0, 2) or b"Premature end" in res.stderr:
                continue
            w, h, data = pnm_rgba(res.stdout)
            if rel in JPEG_POLICY:
                rows.append(row(rel, w, h, "policy:" + JPEG_POLICY[rel], "-"))
                continue
            rows.append(row(rel, w, h, shown_hash(w, h, data), "djpeg"))
    return rows


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "corpus")
    os.makedirs(OUT, exist_ok=True)
    for kind, make in (("gif", gif_rows), ("pcx", pcx_rows), ("jpeg", jpeg_rows)):
        rows = make(corpus)
        with open(os.path.join(OUT, kind + "-refs.tsv"), "w") as f:
            f.write("# file (under corpus/%s)\twidth\theight\tfnv1a64 of the shown RGBA, or policy:reason\treference\n"
                    % kind)
            f.write("\n".join(rows) + "\n")
        print(kind, len(rows), "rows")


if __name__ == "__main__":
    main()
