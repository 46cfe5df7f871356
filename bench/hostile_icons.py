#!/usr/bin/python3
"""Writes the hostile icon files of the whole-file budgets into a folder:
hostile_icons.py FOLDER [NAME...] (every case without names). Standard library only.

Each case is one file that a few bytes of description make; bench/bm_hostile_icons.sh times
every program of ours on them as whole processes."""
import os, struct, sys, zlib


def png(width, height, bit_depth, colour_type, row):
    """A PNG whose every row is `row` (filter byte included)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = zlib.compressobj(9)
    body = b"".join(raw.compress(row) for _ in range(height)) + raw.flush()
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", body) + chunk(b"IEND", b"")


def flat_png(side, bits=1):
    """A grey PNG of `side` x `side` at `bits` bits, every pixel 0."""
    return png(side, side, bits, 0, b"\0" * (1 + (side * bits + 7) // 8))


def rgba_png(width, height, rgba=b"\x30\x60\x90\xff"):
    return png(width, height, 8, 6, b"\0" + rgba * width)


def bitmap(side, bpp=32, height_field=None, colours_used=0, palette=b"", pixel=b"\x40\x80\xc0\xff",
           mask_byte=b"\0"):
    """A bitmap entry: BITMAPINFOHEADER (height doubled unless given), palette, rows, AND mask."""
    stride = ((side * bpp + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side if height_field is None else height_field, 1, bpp,
                         0, 0, 0, 0, colours_used, 0)
    if bpp == 32:
        row = pixel * side
    elif bpp == 24:
        row = (pixel[:3] * side).ljust(stride, b"\0")
    else:
        row = b"\0" * stride
    mask_stride = ((side + 31) // 32) * 4
    return header + palette + row * side + mask_byte * (mask_stride * side)


def ico(entries, kind=1, shared=False):
    """entries: (data, width byte, height byte, planes, bit count). With `shared` every
    directory entry points at the first entry's data, which is stored once."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = []
    for data, w, h, planes, bits in entries:
        at = 6 + 16 * len(entries) if shared else offset
        out += struct.pack("<BBBBHHII", w & 0xff, h & 0xff, 0, 0, planes, bits, len(data), at)
        if not shared:
            blobs.append(data)
            offset += len(data)
    return out + (entries[0][0] if shared else b"".join(blobs))


def icns(elements):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def packed_channel(n, value=0x80):
    """One channel of n equal bytes in the ICNS run-length packing: runs of 130 at most."""
    out = b""
    while n > 0:
        run = min(n, 130)
        out += bytes([0x80 + run - 3, value]) if run >= 3 else bytes([run - 1]) + bytes([value]) * run
        n -= run
    return out


def shared_ico(n):
    return ico([(bitmap(256), 0, 0, 1, 32)] * n, shared=True)


def write_sparse(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


CASES = {
    # ICO of N directory entries that all point at one 256 x 256 32-bit bitmap.
    "ico-shared-4096.ico": lambda: shared_ico(4096),
    "ico-shared-65535.ico": lambda: shared_ico(65535),
    # ICNS of 390,000 16 x 16 packed RGB images (is32), or ARGB ones (ic04).
    "icns-is32-390000.icns": lambda: icns([(b"is32", packed_channel(256) * 3)] * 390000),
    "icns-ic04-390000.icns": lambda: icns([(b"ic04", b"ARGB" + packed_channel(256) * 4)] * 390000),
    # ICNS holding two 7000 x 7000 PNGs.
    "icns-png-7000x2.icns": lambda: icns([(b"ic10", rgba_png(7000, 7000)), (b"ic14", rgba_png(7000, 7000))]),
    # ICNS of 2 million empty elements of an unknown type plus one image.
    "icns-empty-2000000.icns": lambda: icns([(b"ic07", rgba_png(128, 128))] + [(b"zzzz", b"")] * 2000000),
    # ICO of 1000 PNG entries of about 2000 x 2000 (1-bit grey, each of its own side), for --fix.
    "ico-png-2000x1000.ico": lambda: ico([(flat_png(1500 + i), 0, 0, 1, 32) for i in range(1000)]),
    # A CUR whose directory hotspot is 500,40 on a 32 x 32 image.
    "cur-hotspot-outside.cur": lambda: ico([(bitmap(32), 32, 32, 500, 40)], kind=2),
    # An ICO whose only entry has a palette count of 0x7fffffff.
    "ico-palette-count.ico": lambda: ico([(bitmap(16, 8, colours_used=0x7fffffff, palette=b"\0" * 1024), 16, 16, 1, 8)]),
    # An ICO entry with a bitmap height of 0; one with 257 colours in an 8-bit palette.
    "ico-height-0.ico": lambda: ico([(bitmap(16, height_field=0), 16, 16, 1, 32)]),
    "ico-palette-257.ico": lambda: ico([(bitmap(16, 8, colours_used=257, palette=b"\x10\x20\x30\0" * 257), 16, 16, 1, 8)]),
    # A 32-bit entry whose alpha is 0 everywhere and whose AND mask is 0.
    "ico-zero-alpha.ico": lambda: ico([(bitmap(16, pixel=b"\x40\x80\xc0\0"), 16, 16, 1, 32)]),
    # A picture for the clipboard: a 10000 x 10000 1-bit PNG.
    "png-10000.png": lambda: flat_png(10000),
}
SPARSE = {"sparse-1000MB.bin": 1000 * 1024 * 1024}


def main():
    folder = sys.argv[1]
    names = sys.argv[2:] or list(CASES) + list(SPARSE)
    os.makedirs(folder, exist_ok=True)
    for name in names:
        path = os.path.join(folder, name)
        if name in SPARSE:
            write_sparse(path, SPARSE[name])
        else:
            with open(path, "wb") as f:
                f.write(CASES[name]())
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
