#!/usr/bin/env python3
"""Writes the damaged results files of this folder and cases.tsv (file, code, message)."""
import struct
import zlib

POCKET_TEXT = "1: Прямоугольный карман".encode("cp1251")
OP_TEXT = "Зиг".encode("cp1251")


def settings():
    return struct.pack("<ddid", 5000.0, 11.0, 80, 3.0) + b"\x00"


def text(t):
    return struct.pack("<i", len(t)) + t


def pocket_record():
    r = bytearray(288)
    struct.pack_into("<i", r, 8, 1)  # kind
    struct.pack_into("<d", r, 24, 20.0)  # depth
    return bytes(r)


def op_record():
    r = bytearray(104)
    struct.pack_into("<ii", r, 8, 0, 2)
    struct.pack_into("<d", r, 72, -1.0)
    struct.pack_into("<d", r, 88, 1.0)
    struct.pack_into("<d", r, 96, -1.0)
    return bytes(r)


def content(version=b"1.2", head=b"Synavor ", nodes=b"", count=1):
    return head + version + settings() + struct.pack("<i", count) + nodes


def pocket_node(segments=0, seg_count=None, ops=b"", op_count=0):
    seg_count = segments if seg_count is None else seg_count
    return (text(POCKET_TEXT) + b"\x01" + pocket_record() + struct.pack("<i", seg_count) +
            b"\x00" * 48 * segments + struct.pack("<i", op_count) + ops)


def op_entry(first_stream_size, first_stream=b""):
    return (text(OP_TEXT) + op_record() + struct.pack("<i", first_stream_size) + first_stream +
            struct.pack("<i", 0) * 11)


def container(plain, magic=b"SYPZ", version=1, size=None):
    size = len(plain) if size is None else size
    return magic + bytes([version, 1]) + struct.pack("<Q", size) + zlib.compress(plain, 1)


READ = "Ошибка чтения файла."
FORMAT = "Файл имеет неверный формат."


def old(v):
    return f"Файл имеет более раннюю версию «{v}». Необходима версия «1.2»."


good = content(nodes=pocket_node(4))
broken = bytearray(container(good))
broken[30] ^= 0xFF
bad_sum = bytearray(container(good))
bad_sum[-1] ^= 0x01

cases = [
    ("content-7-bytes.syp", container(b"Synavor"), 3, FORMAT),
    ("header-synavor-bang.syp", container(content(head=b"Synavor!")), 3, FORMAT),
    ("version-1.1.syp", container(content(version=b"1.1")), 4, old("1.1")),
    ("version-not-a-number.syp", container(content(version=b"x.y")), 4, old("NAN")),
    ("cut-after-node-count.syp", container(content()), 1, READ),
    ("cut-inside-pocket-record.syp", container(content(nodes=pocket_node()[:100])), 1, READ),
    ("stream-size-minus-5.syp",
     container(content(nodes=pocket_node(op_count=1, ops=op_entry(-5)))), 1, READ),
    ("stream-size-beyond-end.syp",
     container(content(nodes=pocket_node(op_count=1, ops=op_entry(1000, b"\x01" * 10)))), 1, READ),
    ("stream-size-2-gb.syp",
     container(content(nodes=pocket_node(op_count=1, ops=op_entry(0x7FFFFFFF)))), 1, READ),
    ("contour-count-huge.syp", container(content(nodes=pocket_node(seg_count=0x10000000))), 1, READ),
    ("contour-count-negative.syp", container(content(nodes=pocket_node(seg_count=-1))), 1, READ),
    ("operation-count-huge.syp", container(content(nodes=pocket_node(op_count=0x7FFFFFFF))), 1,
     READ),
    ("node-count-huge.syp", container(content(count=0x7FFFFFFF)), 1, READ),
    ("text-length-negative.syp",
     container(content(nodes=struct.pack("<i", -3) + b"\x00" * 300)), 1, READ),
    ("container-magic-wrong.syp", container(good, magic=b"SYPX"), 3, FORMAT),
    ("container-version-2.syp", container(good, version=2), 3, FORMAT),
    ("container-header-cut.syp", container(good)[:10], 3, FORMAT),
    ("empty-file.syp", b"", 3, FORMAT),
    ("plain-size-too-large.syp", container(good, size=len(good) + 1), 1, READ),
    ("plain-size-too-small.syp", container(good, size=len(good) - 1), 1, READ),
    ("plain-size-absurd.syp", container(good, size=1 << 62), 1, READ),
    ("stream-broken.syp", bytes(broken), 1, READ),
    ("stream-checksum-wrong.syp", bytes(bad_sum), 1, READ),
    ("stream-missing.syp", container(good)[:14], 1, READ),
    ("version-9.9.syp", container(content(version=b"9.9", nodes=pocket_node(4))), 3, FORMAT),
    ("version-1e9.syp", container(content(version=b"1e9", nodes=pocket_node(4))), 3, FORMAT),
    ("node-count-negative.syp", container(content(count=-1, nodes=pocket_node(4))), 1, READ),
    ("node-count-0-then-a-node.syp", container(content(count=0, nodes=pocket_node(4))), 3,
     FORMAT),
    ("bytes-after-last-node.syp", container(content(nodes=pocket_node(4) + b"\x00" * 8)), 3,
     FORMAT),
    ("node-text-1-mb.syp",
     container(content(nodes=text(b"\xe0" * (1 << 20)) + b"\x00")), 3, FORMAT),
]

with open("cases.tsv", "w", encoding="utf-8") as tsv:
    tsv.write("# file\tcode\tmessage\n")
    for name, data, code, message in cases:
        with open(name, "wb") as f:
            f.write(data)
        tsv.write(f"{name}\t{code}\t{message}\n")
