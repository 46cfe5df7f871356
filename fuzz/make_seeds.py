#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs into fuzz/corpus/seed-*: small ICO and CUR files of every
depth and quirk, and tiny files of the other formats. Standard library only."""
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def png(w, h, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def apng(w, h, parts):
    """An animated PNG: each part (width, height, x, y, dispose, blend), the first the IDAT."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    out += chunk(b"acTL", struct.pack(">II", len(parts), 0))
    seq = 0
    for i, (pw, ph, x, y, dispose, blend) in enumerate(parts):
        out += chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, pw, ph, x, y, 1, 10, dispose, blend))
        seq += 1
        data = zlib.compress(b"".join(b"\0" + row for row in pixels(pw, ph, i + 1)))
        if i == 0:
            out += chunk(b"IDAT", data)
        else:
            out += chunk(b"fdAT", struct.pack(">I", seq) + data)
            seq += 1
    return out + chunk(b"IEND", b"")


def pixels(w, h, seed):
    """RGBA rows, top-down, with a few transparent and half-transparent pixels."""
    rows = []
    for y in range(h):
        row = b""
        for x in range(w):
            v = (x * 37 + y * 91 + seed * 13) & 0xFF
            a = 0 if (x + y) % 5 == 0 else (128 if (x * y) % 7 == 3 else 255)
            row += bytes((v, 255 - v, (v * 3) & 0xFF, a))
        rows.append(row)
    return rows


def bitmap(w, h, bpp, seed=1, header=40, mask=True, compression=0, height_field=None, zero_alpha=False,
           bitfields=None):
    rows = pixels(w, h, seed)
    colors = 1 << bpp if bpp <= 8 else 0
    hdr = struct.pack("<IiiHHIIiiII", header, w, 2 * h if height_field is None else height_field, 1, bpp,
                      compression, 0, 0, 0, colors, 0)
    hdr += b"\0" * (header - 40)
    if bitfields and header == 40:
        hdr += struct.pack("<III", *bitfields)
    elif bitfields:
        hdr = hdr[:40] + struct.pack("<III", *bitfields) + hdr[52:]
    pal = b"".join(bytes(((i * 53) & 0xFF, (i * 101) & 0xFF, (i * 197) & 0xFF, 0)) for i in range(colors))
    stride = (w * bpp + 31) // 32 * 4
    body = b""
    for y in reversed(range(h)):
        r = rows[y]
        out = bytearray(stride)
        for x in range(w):
            R, G, B, A = r[4 * x:4 * x + 4]
            if bpp <= 8:
                idx = (R >> (8 - bpp)) & ((1 << bpp) - 1)
                bit = x * bpp
                out[bit // 8] |= idx << (8 - bpp - bit % 8)
            elif bpp == 16:
                v = ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3)
                out[2 * x:2 * x + 2] = struct.pack("<H", v)
            elif bpp == 24:
                out[3 * x:3 * x + 3] = bytes((B, G, R))
            else:
                out[4 * x:4 * x + 4] = bytes((B, G, R, 0 if zero_alpha else A))
        body += bytes(out)
    m = b""
    if mask:
        ms = (w + 31) // 32 * 4
        for y in reversed(range(h)):
            out = bytearray(ms)
            for x in range(w):
                if rows[y][4 * x + 3] == 0:
                    out[x // 8] |= 0x80 >> (x % 8)
            m += bytes(out)
    return hdr + pal + body + m


def ico(entries, kind=1):
    """entries: (width, height, data) with width/height as stored (0 = 256)."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(d for _, _, d in entries)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    for bpp in (1, 4, 8, 16, 24, 32):
        seeds[f"ico-{bpp}bpp"] = ico([(7, 5, bitmap(7, 5, bpp, seed=bpp))])
    seeds["ico-32bpp-0rgb"] = ico([(8, 8, bitmap(8, 8, 32, zero_alpha=True))])
    seeds["ico-16bpp-565"] = ico([(6, 6, bitmap(6, 6, 16, compression=3, bitfields=(0xF800, 0x07E0, 0x001F)))])
    seeds["ico-v5-24bpp"] = ico([(9, 4, bitmap(9, 4, 24, header=124))])
    seeds["ico-v5-32bpp-bitfields"] = ico([(4, 4, bitmap(4, 4, 32, header=124, compression=3,
                                                          bitfields=(0xFF0000, 0xFF00, 0xFF)))])
    seeds["ico-odd-height-no-mask"] = ico([(1, 1, bitmap(1, 1, 32, mask=False, height_field=1))])
    seeds["ico-top-down"] = ico([(4, 4, bitmap(4, 4, 8, height_field=-8))])
    seeds["ico-zero-size-header"] = ico([(4, 4, bitmap(4, 4, 32, height_field=0))])
    seeds["ico-truncated-mask"] = ico([(16, 16, bitmap(16, 16, 32)[:-20])])
    seeds["ico-truncated-colour"] = ico([(16, 16, bitmap(16, 16, 24)[:200])])
    seeds["ico-rle4"] = ico([(8, 8, bitmap(8, 8, 4, compression=2))])
    seeds["ico-claims-65535"] = ico([(16, 16, bitmap(2, 2, 1)[:4] + struct.pack("<ii", 65535, 131070)
                                                  + bitmap(2, 2, 1)[12:])])
    big_png = bytearray(png(2, 2, pixels(2, 2, 1)))
    big_png[16:24] = struct.pack(">II", 469762080, 7)
    seeds["ico-png-huge-ihdr"] = ico([(32, 32, bytes(big_png))])
    seeds["ico-png-16"] = ico([(16, 16, png(16, 16, pixels(16, 16, 3)))])
    seeds["ico-multi"] = ico([(16, 16, bitmap(16, 16, 4)), (16, 16, png(16, 16, pixels(16, 16, 5))),
                              (8, 8, bitmap(8, 8, 32)), (16, 16, bitmap(16, 16, 8))])
    seeds["cur-32bpp"] = ico([(8, 8, bitmap(8, 8, 32))], kind=2)
    seeds["ico-empty"] = struct.pack("<HHH", 0, 1, 0)
    seeds["ico-offset-past-end"] = ico([(4, 4, bitmap(4, 4, 32))])[:22] + struct.pack("<I", 99999)
    seeds["png-rgba"] = png(5, 3, pixels(5, 3, 9))
    seeds["apng-two-frames"] = apng(4, 4, [(4, 4, 0, 0, 0, 0), (2, 2, 1, 1, 1, 1)])
    seeds["apng-frame-outside"] = apng(4, 4, [(4, 4, 0, 0, 0, 0), (3, 3, 2, 2, 2, 0)])
    seeds["gif-two-frames"] = bytes.fromhex(
        "474946383961010001008000" "00ffffff000000"
        "21f90400000000002c000000000100010000" "0202440100"
        "21f90400000000002c000000000100010000" "02024c0100" "3b")
    bmp_rows = bitmap(3, 2, 24, mask=False, height_field=2)
    seeds["bmp-24bpp"] = b"BM" + struct.pack("<IHHI", 14 + len(bmp_rows), 0, 0, 54) + bmp_rows
    seeds["ppm"] = b"P6\n2 2\n255\n" + bytes(range(12))
    seeds["xbm"] = b"#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0x0f, 0xf0 };\n"
    for name, data in seeds.items():
        with open(os.path.join(OUT, "seed-" + name), "wb") as f:
            f.write(data)
    print(f"wrote {len(seeds)} seeds to {OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
