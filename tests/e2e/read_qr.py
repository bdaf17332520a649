#!/usr/bin/env python3
"""Reads the card that zbarimg decoded from the QR code window with vobject and checks the contact's values.
Usage: read_qr.py whole|long FILE (the contacts of QrCode_e2e). Exit code 0 when all match."""
import sys

import vobject


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def check(got, want, what):
    if got != want:
        fail(f"{what}: got {got!r}, want {want!r}")


mode, path = sys.argv[1], sys.argv[2]
card = vobject.readOne(open(path, "rb").read().decode("utf-8"))
check(card.fn.value, "张三", "FN")
check(card.n.value.family, "张三", "N")
check(card.tel.value, "13800000001", "TEL")
check(card.tel.params.get("TYPE"), ["CELL"], "TEL type")
check(card.adr.value.street, "北京市海淀区某路1号", "ADR street")
check(card.adr.value.code, "100080", "ADR postal code")
check(card.x_qq.value, "10001", "X-QQ")
if mode == "whole":
    check(card.categories.value, ["同学"], "CATEGORIES")
    check(card.nickname.value, "小张", "NICKNAME")
    check(card.note.value, "第一行\n第二行\n年龄：28\n性别：男\n腾讯QQ：10001", "NOTE")
else:
    check("note" in card.contents, False, "NOTE present")
check("photo" in card.contents, False, "PHOTO present")
