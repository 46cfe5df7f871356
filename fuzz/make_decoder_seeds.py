#!/usr/bin/env python3
"""Writes the seed inputs of the decoder fuzz targets: corpus-png/, corpus-bmp/ and corpus-jpeg/
(seed-*), small files of every kind that each decoder meets; corpus-ico/ starts from the ICO
and CUR seeds of corpus/. Standard library only, except the JPEG seeds, which ImageMagick's
`convert` writes."""
import os
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def out(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, "seed-" + name), "wb") as f:
        f.write(data)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(w, h, depth, ctype, rows, extra=b"", interlace=0):
    """`rows`: the filtered-free scanlines as bytes (each gets filter type 0)."""
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))
            + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_seeds():
    w, h = 5, 3
    def line(nbytes, y):
        return bytes((x * 41 + y * 17) & 0xFF for x in range(nbytes))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
    for ctype, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            nbytes = (w * channels[ctype] * depth + 7) // 8
            rows = [line(nbytes, y) for y in range(h)]
            extra = b""
            if ctype == 3:
                extra = chunk(b"PLTE", bytes(i & 0xFF for i in range(3 * (1 << depth)))) + chunk(b"tRNS", b"\x00\x80")
            elif ctype == 0:
                extra = chunk(b"tRNS", struct.pack(">H", 1))
            elif ctype == 2:
                extra = chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))
            out("corpus-png", f"c{ctype}-d{depth}.png", png(w, h, depth, ctype, rows, extra))
    # Interlaced, ancillary chunks that are skipped, a cut-off file.
    rows = [line(4 * 9, y) for y in range(7)]
    out("corpus-png", "interlaced.png", png(9, 7, 8, 6, rows, interlace=1))
    text = chunk(b"tEXt", b"Comment\0seed") + chunk(b"gAMA", struct.pack(">I", 45455))
    text += chunk(b"iCCP", b"p\0\0" + zlib.compress(b"\0" * 64))
    out("corpus-png", "chunks.png", png(w, h, 8, 2, [line(15, y) for y in range(h)], text))
    out("corpus-png", "cut.png", png(w, h, 8, 2, [line(15, y) for y in range(h)])[:60])


def bmp(header, w, h, bpp, compression=0, masks=(), palette=(), pixels=b"", core=False):
    if core:
        dib = struct.pack("<IHHHH", 12, w, h, 1, bpp)
        pal = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        dib = struct.pack("<IiiHHIIiiII", header, w, h, 1, bpp, compression, len(pixels), 2835, 2835,
                          len(palette), 0)
        if header < 40:
            dib = dib[:header]
        dib += b"\0" * (header - len(dib))
        if masks and header >= 52:
            dib = dib[:40] + b"".join(struct.pack("<I", m) for m in masks) + dib[40 + 4 * len(masks):]
        elif masks:
            dib += b"".join(struct.pack("<I", m) for m in masks)
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(dib) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + dib + pal + pixels


def bmp_seeds():
    w, h = 5, 3
    pal = [((i * 53) & 0xFF, (i * 101) & 0xFF, (i * 197) & 0xFF) for i in range(16)]
    def rows(bpp):
        stride = (w * bpp + 31) // 32 * 4
        return bytes((i * 29 + 7) & 0xFF for i in range(stride * h))
    for bpp in (1, 2, 4, 8, 16, 24, 32):
        p = pal[:1 << bpp] if bpp <= 8 else []
        out("corpus-bmp", f"rgb{bpp}.bmp", bmp(40, w, h, bpp, palette=p, pixels=rows(bpp)))
    out("corpus-bmp", "topdown.bmp", bmp(40, w, -h, 24, pixels=rows(24)))
    out("corpus-bmp", "bf565.bmp", bmp(40, w, h, 16, 3, (0xF800, 0x07E0, 0x001F), pixels=rows(16)))
    out("corpus-bmp", "bf4444-v5.bmp", bmp(124, w, h, 16, 3, (0x0F00, 0x00F0, 0x000F, 0xF000), pixels=rows(16)))
    out("corpus-bmp", "abf1010102.bmp", bmp(40, w, h, 32, 6, (0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000),
                                            pixels=rows(32)))
    out("corpus-bmp", "h56.bmp", bmp(56, w, h, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0xFF000000), pixels=rows(32)))
    out("corpus-bmp", "os2core.bmp", bmp(12, w, h, 8, palette=pal[:12], pixels=rows(8), core=True))
    out("corpus-bmp", "os2v2-16.bmp", bmp(16, w, h, 4, palette=pal, pixels=rows(4)))
    out("corpus-bmp", "os2v2-64.bmp", bmp(64, w, h, 8, palette=pal, pixels=rows(8)))
    rle8 = bytes.fromhex("0201 0000 000300020100 00020001 0102 0001".replace(" ", ""))
    out("corpus-bmp", "rle8.bmp", bmp(40, 4, 3, 8, 1, palette=pal[:3], pixels=rle8))
    rle4 = bytes.fromhex("0312 0000 00042102 0001".replace(" ", ""))
    out("corpus-bmp", "rle4.bmp", bmp(40, 4, 3, 4, 2, palette=pal[:3], pixels=rle4))
    out("corpus-bmp", "cut.bmp", bmp(40, w, h, 24, pixels=rows(24))[:70])


def jpeg_seeds():
    for name, args in (("baseline.jpg", []), ("grey.jpg", ["-colorspace", "Gray"]),
                       ("progressive.jpg", ["-interlace", "Plane"]), ("cmyk.jpg", ["-colorspace", "CMYK"]),
                       ("s444.jpg", ["-sampling-factor", "1x1"]), ("restart.jpg", ["-define", "jpeg:restart-interval=1"])):
        target = os.path.join(HERE, "corpus-jpeg", "seed-" + name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["convert", "-size", "9x7", "gradient:red-blue", "-quality", "60"] + args
                       + ["-strip", target], check=True)


def ico_seeds():
    src = os.path.join(HERE, "corpus")
    for name in sorted(os.listdir(src)):
        with open(os.path.join(src, name), "rb") as f:
            head = f.read(4)
        if name.startswith("seed-") and head[:2] == b"\0\0" and head[2:4] in (b"\1\0", b"\2\0"):
            os.makedirs(os.path.join(HERE, "corpus-ico"), exist_ok=True)
            shutil.copyfile(os.path.join(src, name), os.path.join(HERE, "corpus-ico", name))


if __name__ == "__main__":
    png_seeds()
    bmp_seeds()
    jpeg_seeds()
    ico_seeds()
    sys.exit(0)
