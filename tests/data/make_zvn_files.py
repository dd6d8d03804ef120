#!/usr/bin/env python3
"""Writes the .zvn fixtures of the core tests. Run once from this folder; the files are kept in git."""
import struct

CLASS = struct.pack('<HHH', 0xFFFF, 1, 8) + b'CDrawPos'


def payload(x, y, ch):
    return struct.pack('<iiB', x, y, ch)


def count(n):
    return struct.pack('<H', n) if n < 0xFFFF else struct.pack('<HI', 0xFFFF, n)


def drawing(width, height, records, declared=None):
    out = struct.pack('<ii', width, height) + count(len(records) if declared is None else declared)
    for i, (x, y, ch) in enumerate(records):
        out += (CLASS if i == 0 else b'\x01\x80') + payload(x, y, ch)
    return out


def grid_records(n):
    # Cells row by row, 50 to a row, characters cycling through the 94 printable ones.
    return [(8 * (i % 50), 16 * (i // 50), 0x21 + i % 94) for i in range(n)]


WORKED = drawing(400, 208, [(8, 16, ord('a')), (16, 16, ord('b'))])
HEAD2 = struct.pack('<iiH', 400, 208, 2)
FIRST = CLASS + payload(8, 16, ord('a'))

files = {
    # Files that read.
    'worked_example.zvn': WORKED,
    'empty_400x208.zvn': drawing(400, 208, []),
    'count_65534.zvn': drawing(400, 208, grid_records(65534)),
    'count_65535.zvn': drawing(400, 208, grid_records(65535)),
    'negative_and_high_bytes.zvn': drawing(-1, 2147483647, [(-8, -16, 0x80), (-2147483648, 2147483647, 0xFF),
                                                             (0, -1, 0x00), (12, 34, 0xA9)]),
    'trailing_bytes.zvn': WORKED + b'trailing bytes are ignored',
    'zero_length.zvn': b'',
    'long_tag_class.zvn': HEAD2 + FIRST + b'\xff\x7f' + struct.pack('<I', 0x80000001) + payload(16, 16, ord('b')),
    # A second description of the class takes its own index (3, after the first record's 2).
    'two_class_descriptions.zvn': struct.pack('<iiH', 400, 208, 3) + FIRST + CLASS + payload(16, 16, ord('b'))
    + b'\x03\x80' + payload(24, 16, ord('c')),
    # Files that are refused.
    'bad_class_lowercase.zvn': struct.pack('<iiH', 400, 208, 1) + struct.pack('<HHH', 0xFFFF, 1, 8) + b'cdrawpos'
    + payload(8, 16, ord('a')),
    'bad_schema_2.zvn': struct.pack('<iiH', 400, 208, 1) + struct.pack('<HHH', 0xFFFF, 2, 8) + b'CDrawPos'
    + payload(8, 16, ord('a')),
    'bad_class_name_64.zvn': struct.pack('<iiH', 400, 208, 1) + struct.pack('<HHH', 0xFFFF, 1, 64) + b'C' * 64
    + payload(8, 16, ord('a')),
    'bad_class_name_past_end.zvn': struct.pack('<iiH', 400, 208, 1) + struct.pack('<HHH', 0xFFFF, 1, 8) + b'CDraw',
    'bad_index_0x8000.zvn': struct.pack('<iiH', 400, 208, 1) + b'\x00\x80' + payload(8, 16, ord('a')),
    # 0x8002 names the first record, not a class.
    'bad_index_not_a_class.zvn': HEAD2 + FIRST + b'\x02\x80' + payload(16, 16, ord('b')),
    'null_reference.zvn': struct.pack('<iiH', 400, 208, 1) + b'\x00\x00',
    'object_reference.zvn': HEAD2 + FIRST + b'\x02\x00',
    'long_tag_reference.zvn': HEAD2 + FIRST + b'\xff\x7f' + struct.pack('<I', 2),
    'cut_in_header.zvn': WORKED[:5],
    'cut_in_payload.zvn': WORKED[:40],
    'count_larger_than_records.zvn': drawing(400, 208, [(8, 16, ord('a')), (16, 16, ord('b'))], declared=3),
    # A billion records claimed by a file of 30 bytes.
    'huge_count_30_bytes.zvn': (struct.pack('<iiHI', 400, 208, 0xFFFF, 1000000000) + CLASS + b'\x08\x00'),
}

assert len(WORKED) == 44
assert len(files['huge_count_30_bytes.zvn']) == 30
for name, data in files.items():
    with open(name, 'wb') as f:
        f.write(data)
