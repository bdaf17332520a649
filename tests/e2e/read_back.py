#!/usr/bin/env python3
"""Reads an export of the three contacts of Interop_e2e with parsers of their own (the csv module, vobject)
and checks every value; or an export of the names of Names_e2e. Usage:
read_back.py google|outlook|vcard|placed|names-vcard|names-google|names-outlook FILE. Exit code 0 when all match."""
import csv
import io
import sys

# The three contacts as the test imported them: 姓名, 年龄, 性别, 关系, 备注, 腾讯QQ, 邮政编码, 联系电话, 家庭地址, 其他.
CONTACTS = [
    ["张三", "28", "男", "同学", "小张", "10001", "100080", "138-0000-0001", "北京市某路1号", "第一行\r\n 第二行 "],
    ["李四", "35", "女", "同事, 朋友", 'say "hi"', "", "200030", "138-0000-0002", "上海市某路2号; 3楼", ""],
    ["王五", "", "", "", "", "", "", "138-0000-0003", "", "a\\b;c,d"],
]


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def check(got, want, what):
    if got != want:
        fail(f"{what}: got {got!r}, want {want!r}")


def read_csv(data, encoding, columns):
    text = data.decode(encoding)
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check(len(rows), len(CONTACTS), "rows")
    by_name = {r[columns[0]]: r for r in rows}
    for c in CONTACTS:
        row = by_name.get(c[0]) or fail(f"no row for {c[0]}")
        for i, column in enumerate(columns):
            if column:
                check(row[column], c[i], f"{c[0]} {column}")
    return rows


def google(data):
    if not data.startswith(b"\xef\xbb\xbf"):
        fail("no BOM")
    rows = read_csv(data, "utf-8-sig", ["First Name", None, "Gender", "Labels", "Nickname", None,
                                        "Address 1 - Postal Code", "Phone 1 - Value", "Address 1 - Street",
                                        "Notes"])
    for r in rows:  # the custom fields: QQ and age, labelled
        for n in ("1", "2"):
            label, value = r[f"Custom Field {n} - Label"], r[f"Custom Field {n} - Value"]
            if value:
                c = next(c for c in CONTACTS if c[0] == r["First Name"])
                check(value, c[1] if label == "年龄" else c[5], f"{c[0]} {label}")


def outlook(data):
    # GB18030: GBK text has the bytes code page 936 gives it.
    read_csv(data, "gb18030", ["名", "年龄", "性别", "类别", "单位", "腾讯QQ", "住宅地址 邮政编码", "移动电话",
                           "住宅地址 街道", "附注"])


def vcard(data):
    import vobject
    if b"\r\n" not in data or b"\n" in data.replace(b"\r\n", b""):
        fail("lines must end with CR LF")
    for line in data.split(b"\r\n"):
        if len(line) > 75:
            fail(f"line longer than 75 octets: {line!r}")
    cards = list(vobject.readComponents(data.decode("utf-8")))
    check(len(cards), len(CONTACTS), "cards")
    by_name = {card.fn.value: card for card in cards}
    for c in CONTACTS:
        card = by_name.get(c[0]) or fail(f"no card for {c[0]}")
        check(card.version.value, "3.0", "VERSION")
        check(card.n.value.family, c[0], f"{c[0]} N")
        contents = card.contents
        check(contents["tel"][0].value, c[7], f"{c[0]} TEL")
        if c[8] or c[6]:
            check(card.adr.value.street, c[8], f"{c[0]} ADR street")
            check(card.adr.value.code, c[6], f"{c[0]} ADR code")
        if c[3]:
            check(card.categories.value, [c[3]], f"{c[0]} CATEGORIES")
        if c[4]:
            check(card.nickname.value, c[4], f"{c[0]} NICKNAME")
        if c[5]:
            check(contents["x-qq"][0].value, c[5], f"{c[0]} X-QQ")
        # NOTE: 其他, then a labelled line for each field without a standard property.
        lines = [c[9].replace("\r\n", "\n")] if c[9] else []
        lines += [f"{label}：{v}" for label, v in (("年龄", c[1]), ("性别", c[2]), ("腾讯QQ", c[5])) if v]
        if lines:
            check(card.note.value, "\n".join(lines), f"{c[0]} NOTE")
        else:
            check("note" in contents, False, f"{c[0]} NOTE")


def placed(data):
    """The card of a contact whose 其他 held labelled lines: each in its own property."""
    import vobject
    cards = {c.fn.value: c for c in vobject.readComponents(data.decode("utf-8"))}
    card = cards.get("Ann Lee") or fail("no card for Ann Lee")
    check(card.bday.value, "1990-01-15", "BDAY")
    check(card.org.value, ["Example Co"], "ORG")
    check(card.title.value, "Engineer", "TITLE")
    check(card.url.value, "http://example.org/ann", "URL")
    adrs = card.contents["adr"]
    check([a.value.street for a in adrs], ["1600 Amphitheatre Pkwy, Mountain View, CA, USA",
                                           "1 Main St, Springfield, IL 62701, USA"], "ADR streets")
    check(adrs[0].value.code, "94043", "ADR code")


# The names of Names_e2e, none of which GBK holds, each with its number and a note beyond the BMP.
NAMES = ["刘\u4DAE", "\U0002000B一", "妈妈\u2764\uFE0F", "\uAE40\uBBFC\uC900", "KMS Au\u00DFenstelle", "\u0100小"]
NAMES_NOTE = "第一行\n\U0001F3B8"


def names_vcard(data):
    import vobject
    cards = {c.fn.value: c for c in vobject.readComponents(data.decode("utf-8"))}
    check(sorted(cards), sorted(NAMES), "names")
    for name, card in cards.items():
        check(card.n.value.family, name, f"{name} N")
        check(card.tel.value, "138-0000-0001", f"{name} TEL")
        check(card.note.value, NAMES_NOTE, f"{name} NOTE")


def names_csv(data, encoding, name, phone, notes):
    rows = list(csv.DictReader(io.StringIO(data.decode(encoding), newline="")))
    check(sorted(r[name] for r in rows), sorted(NAMES), "names")
    for r in rows:
        check(r[phone], "138-0000-0001", f"{r[name]} phone")
        check(r[notes].replace("\r\n", "\n"), NAMES_NOTE, f"{r[name]} notes")


def names_google(data):
    if not data.startswith(b"\xef\xbb\xbf"):
        fail("no BOM")
    names_csv(data, "utf-8-sig", "First Name", "Phone 1 - Value", "Notes")


def names_outlook(data):
    names_csv(data, "gb18030", "名", "移动电话", "附注")


{"google": google, "outlook": outlook, "vcard": vcard, "placed": placed, "names-vcard": names_vcard,
 "names-google": names_google, "names-outlook": names_outlook}[sys.argv[1]](open(sys.argv[2], "rb").read())
print("read back: " + sys.argv[1] + " ok")
