#!/usr/bin/env python3
"""Writes tests/data/picture/{png,exif}-refs.tsv from the peer corpus, and puts the upright references of the
JPEG files with an EXIF orientation into jpeg-refs.tsv: for every file with a reference, its natural
(upright) size and the FNV-1a-64 of the RGBA bytes the photo box shows (the top-left min(w, 352) x min(h, 400);
pixels with alpha 0 count as 0,0,0,0).

Run once when the corpus changes:  scripts/make-picture-refs-png-webp-exif.py [CORPUS_DIR]
Needs Debian's imagemagick (/usr/bin/convert, /usr/bin/identify); the tests themselves do not.

References:
  PNG   the corpus's consensus PNGs (16-bit samples as their high byte, as the box shows them). Where there is
        none, our rule: a file every decoder refuses, or that only a lenient one shows (a bad CRC in IDAT, a
        broken zlib stream, a missing PLTE), is refused ("refused"); a bad CRC in an ancillary chunk drops
        that chunk, as libpng does (ImageMagick's rendering); an index past the palette is opaque black.
  EXIF  the corpus's upright consensus PNGs (djpeg + pamflip, Pillow and ImageMagick agree exactly).
WebP needs no table: its corpus test compares with the consensus PNGs themselves, within a tolerance.
"""
import os
import subprocess
import sys

from picture_refs import BOX_H, BOX_W, CONVERT, HERE, IDENTIFY, OUT, fnv1a64, shown_hash  # noqa: F401


def image_rgba(path, *extra):
    size = subprocess.run([IDENTIFY, "-format", "%w %h\n", path + "[0]"], capture_output=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    data = subprocess.run([CONVERT, path + "[0]", *extra, "-depth", "8", "rgba:-"], capture_output=True).stdout
    assert len(data) == w * h * 4, path
    return w, h, data


def row(rel, w, h, value, source):
    return "%s\t%d\t%d\t%s\t%s" % (rel, w, h, value, source)


def crosscheck(corpus, kind):
    verdicts = {}
    for line in open(os.path.join(corpus, kind, "CROSSCHECK.tsv")):
        f = line.rstrip("\n").split("\t")
        if len(f) >= 5 and f[0].startswith(kind + "/"):
            verdicts[f[0][len(kind) + 1:]] = f[4]
    return verdicts


def consensus(corpus, kind, rel):
    d, name = os.path.split(rel)
    p = os.path.join(corpus, kind, d, "reference-consensus", name + ".png")
    return p if os.path.exists(p) else None


def png_rows(corpus):
    rows = []
    for rel, verdict in sorted(crosscheck(corpus, "png").items()):
        path = os.path.join(corpus, "png", rel)
        ref = consensus(corpus, "png", rel)
        if ref:
            w, h, data = image_rgba(ref)
            rows.append(row(rel, w, h, shown_hash(w, h, data), "consensus"))
        elif rel.endswith("invalid_palette_index.png"):
            head = open(path, "rb").read(24)
            w, h = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            rows.append(row(rel, w, h, shown_hash(w, h, b"\0\0\0\xff" * w * h), "rule:index past the palette is opaque black"))
        elif verdict.startswith("ONLY(im)"):
            w, h, data = image_rgba(path, "-set", "colorspace", "sRGB")
            rows.append(row(rel, w, h, shown_hash(w, h, data), "im:bad ancillary CRC drops the chunk"))
        else:
            rows.append(row(rel, 0, 0, "refused", verdict.split(" ")[0]))
    return rows


def exif_rows(corpus):
    rows = []
    for rel in sorted(crosscheck(corpus, "exif")):
        ref = consensus(corpus, "exif", rel)
        w, h, data = image_rgba(ref)
        rows.append(row(rel, w, h, shown_hash(w, h, data), "upright consensus"))
    return rows


def upright_jpeg_rows(corpus):
    """jpeg-refs.tsv with the rows of the oriented files replaced by their upright references."""
    base = os.path.join(corpus, "exif", "upright-of-jpeg-corpus", "reference-consensus")
    upright = {name[:-4]: os.path.join(base, name) for name in os.listdir(base)}
    lines = open(os.path.join(OUT, "jpeg-refs.tsv")).read().splitlines()
    out = []
    for line in lines:
        f = line.split("\t")
        name = os.path.basename(f[0])
        if not line.startswith("#") and name in upright:
            w, h, data = image_rgba(upright[name])
            line = row(f[0], w, h, shown_hash(w, h, data), "upright consensus")
        out.append(line)
    return out


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "corpus")
    header = "# file (under corpus/%s)\twidth\theight\tfnv1a64 of the shown RGBA, or refused\treference"
    for kind, make in (("png", png_rows), ("exif", exif_rows)):
        with open(os.path.join(OUT, kind + "-refs.tsv"), "w") as f:
            f.write(header % kind + "\n")
            for r in make(corpus):
                f.write(r + "\n")
    lines = upright_jpeg_rows(corpus)
    with open(os.path.join(OUT, "jpeg-refs.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
