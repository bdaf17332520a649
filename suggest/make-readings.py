#!/usr/bin/env python3
"""Makes the readings table of the name suggestions: the toneless pinyin readings of every character the
Unicode Han database gives one (the extensions beyond the BMP included), indexed by code point, as a C++
source file.

Readings are the union of kMandarin, kXHC1983 and kTGHZ2013 of Unihan_Readings.txt (kHanyuPinyin is left
out: it mostly adds archaic readings). Tones are dropped and u with diaeresis is written v. A compatibility
ideograph takes the readings of its base form (its canonical decomposition in UnicodeData.txt). A few
readings of surnames that these fields lack are added (EXTRA), and the ideographic zero reads ling.

usage: make-readings.py UNICODE_DATA_DIR OUTPUT.cpp
"""
import bz2
import os
import sys
import unicodedata

FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013")
# Readings of surnames the three fields do not give.
EXTRA = {"能": ["nai"], "蕃": ["pi"], "〇": ["ling"]}

LEADS = range(0x81, 0xFF)
TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
# The code points run in pages of PAGE, over the first PAGES * PAGE (every plane of the ideographs).
PAGE = 256
PAGES = 0x400


def open_text(folder, name):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        return open(path, encoding="utf-8")
    return bz2.open(path + ".bz2", "rt", encoding="utf-8")


def toneless(reading):
    s = unicodedata.normalize("NFD", reading.strip().lower())
    s = s.replace("u\u0308", "v")
    s = "".join(c for c in s if not unicodedata.combining(c))
    if not s or not all("a" <= c <= "z" for c in s):
        raise ValueError("unexpected reading %r" % reading)
    return s


def read_unihan(folder):
    readings = {}
    with open_text(folder, "Unihan_Readings.txt") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field not in FIELDS:
                continue
            cp = int(code[2:], 16)
            for item in value.split():
                # kXHC1983 and kTGHZ2013 give "location[,location]:reading".
                reading = item.rsplit(":", 1)[-1]
                readings.setdefault(cp, {}).setdefault(field, []).append(toneless(reading))
    # In the order of FIELDS: kMandarin's, the most common reading, first.
    return {cp: [r for f in FIELDS for r in by_field.get(f, [])] for cp, by_field in readings.items()}


def read_base_forms(folder):
    base = {}
    with open_text(folder, "UnicodeData.txt") as f:
        for line in f:
            fields = line.split(";")
            if "COMPATIBILITY IDEOGRAPH" in fields[1] and fields[5] and " " not in fields[5]:
                base[int(fields[0], 16)] = int(fields[5], 16)
    return base


def is_ideograph(cp):
    return cp == 0x3007 or (unicodedata.category(chr(cp)) == "Lo" and "CJK" in unicodedata.name(chr(cp), ""))


def main():
    folder, output = sys.argv[1], sys.argv[2]
    unihan = read_unihan(folder)
    base = read_base_forms(folder)

    # Every code point with a reading: the data's own, a compatibility ideograph's base form's, and the added.
    readings = {}
    for cp in set(unihan) | set(base) | {ord(ch) for ch in EXTRA}:
        found = list(unihan.get(cp, [])) or list(unihan.get(base.get(cp, -1), []))
        found += EXTRA.get(chr(cp), [])
        unique = []
        for r in found:
            if r not in unique:
                unique.append(r)
        if unique:
            readings[cp] = tuple(unique)
    if max(readings) >= PAGES * PAGE:
        raise ValueError("a reading beyond the table's pages")

    # How many GBK Hanzi have no reading (said in the generated file's head).
    hanzi = missing = 0
    for lead in LEADS:
        for trail in TRAILS:
            try:
                cp = ord(bytes([lead, trail]).decode("gbk"))
            except UnicodeDecodeError:
                continue
            if is_ideograph(cp):
                hanzi += 1
                missing += cp not in readings

    syllables = sorted({r for s in readings.values() for r in s})
    syllable_id = {s: i for i, s in enumerate(syllables)}
    sets = [()]
    set_id = {(): 0}
    cp_set = {}
    for cp in sorted(readings):
        # The first reading is the most common one (kMandarin's): the list sorts by it. The others follow in alphabetical order, so that sets differing only in them are shared.
        first, rest = readings[cp][0], readings[cp][1:]
        key = (first,) + tuple(sorted(rest, key=lambda r: syllable_id[r]))
        if key not in set_id:
            set_id[key] = len(sets)
            sets.append(key)
        cp_set[cp] = set_id[key]

    # Pages of PAGE code points; page 0 is all empty, and a page with no reading is page 0.
    page_of_block, page_sets = [], [0] * PAGE
    for block in range(PAGES):
        ids = [cp_set.get(block * PAGE + i, 0) for i in range(PAGE)]
        if any(ids):
            page_of_block.append(len(page_sets) // PAGE)
            page_sets += ids
        else:
            page_of_block.append(0)

    pool, starts = [], []
    for s in sets:
        starts.append(len(pool))
        pool += [syllable_id[r] for r in s]
    starts.append(len(pool))
    text_starts, text = [], ""
    for s in syllables:
        text_starts.append(len(text))
        text += s
    text_starts.append(len(text))

    def rows(values, per=24):
        values = [str(v) for v in values]
        return ",\n".join("  " + ",".join(values[i:i + per]) for i in range(0, len(values), per))

    with open(output, "w", encoding="ascii") as out:
        out.write("// Generated by suggest/make-readings.py from the Unicode Character Database (Unihan_Readings.txt,\n"
                  "// UnicodeData.txt); derived from Unicode data, see suggest/UNICODE-NOTICE.txt. Do not edit.\n")
        out.write("// %d code points with a reading; %d GBK Hanzi, %d of them without one; %d syllables, %d reading sets.\n"
                  % (len(readings), hanzi, missing, len(syllables), len(sets)))
        out.write('#include "suggest/ReadingsTable.h"\n\nnamespace suggest::table {\n\n')
        out.write("const char kSyllableText[] =\n")
        for i in range(0, len(text), 100):
            out.write('  "%s"\n' % text[i:i + 100])
        out.write(";\n")
        out.write("const uint16_t kSyllableCount = %d;\n" % len(syllables))
        out.write("const uint16_t kSyllableStart[%d] = {\n%s\n};\n" % (len(text_starts), rows(text_starts)))
        out.write("const uint16_t kSetStart[%d] = {\n%s\n};\n" % (len(starts), rows(starts)))
        out.write("const uint16_t kSetSyllables[%d] = {\n%s\n};\n" % (max(len(pool), 1), rows(pool or [0])))
        out.write("const uint16_t kPageOfBlock[kBlockCount] = {\n%s\n};\n" % rows(page_of_block, 32))
        out.write("const uint16_t kSetOfPagePoint[%d] = {\n%s\n};\n" % (len(page_sets), rows(page_sets, 32)))
        out.write("\n}  // namespace suggest::table\n")
    print("readings: %d code points, %d GBK Hanzi (%d without a reading), %d syllables, %d sets, %d pages"
          % (len(readings), hanzi, missing, len(syllables), len(sets), len(page_sets) // PAGE))


if __name__ == "__main__":
    main()
