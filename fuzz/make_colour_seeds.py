#!/usr/bin/python3
"""Writes the seeds of the colour fuzz target into fuzz/corpus-colour/seed-*: the ICC profiles of
sRGB, Lab and XYZ that Little CMS makes (through Pillow's ImageCms), an RGB one with other
primaries and a gamma curve, and damaged ones: cut short, a wrong magic, a tag named twice, a
tag outside the profile, too many tags; and PNG files carrying some of them (iCCP), and gAMA and
cHRM, into the open target's corpus (fuzz/corpus/seed-png-colour-*). Needs Debian's python3-pil."""
import os
import struct
import zlib
from PIL import ImageCms

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-colour")
OPEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def png(chunks):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(v for x in range(8) for v in (x * 30, y * 30, 200, 255 - x * 20)) for y in range(8))
    body = b"".join(chunk(k, d) for k, d in chunks)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 6, 0, 0, 0)) + body
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def profile(name):
    return ImageCms.ImageCmsProfile(ImageCms.createProfile(name)).tobytes()


def tags(p):
    count = struct.unpack(">I", p[128:132])[0]
    return [struct.unpack(">4sII", p[132 + 12 * i:144 + 12 * i]) for i in range(count)]


def with_tags(p, table):
    out = bytearray(p[:128]) + struct.pack(">I", len(table))
    for sig, offset, size in table:
        out += struct.pack(">4sII", sig, offset, size)
    out += p[len(out):]
    out[0:4] = struct.pack(">I", len(out))
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    srgb = profile("sRGB")
    wide = bytearray(srgb)
    for sig, offset, size in tags(srgb):  # other primaries: the colorants scaled
        if sig in (b"rXYZ", b"gXYZ", b"bXYZ"):
            x, y, z = struct.unpack(">iii", srgb[offset + 8:offset + 20])
            wide[offset + 8:offset + 20] = struct.pack(">iii", x * 9 // 10, y * 11 // 10, z)
    t = tags(srgb)
    seeds = {
        "srgb": srgb,
        "lab": profile("LAB"),
        "xyz": profile("XYZ"),
        "wide": bytes(wide),
        "cut": srgb[:300],
        "magic": srgb[:36] + b"xxxx" + srgb[40:],
        "twice": with_tags(srgb, t + [t[0]]),
        "outside": with_tags(srgb, [(t[0][0], len(srgb) - 4, 40)] + t[1:]),
        "many": with_tags(srgb, t + [(b"zz%02d" % i, t[0][1], t[0][2]) for i in range(100)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, "seed-" + name), "wb") as f:
            f.write(data)
    pngs = {
        "iccp-wide": png([(b"iCCP", b"wide\0\0" + zlib.compress(seeds["wide"]))]),
        "iccp-twice": png([(b"iCCP", b"twice\0\0" + zlib.compress(seeds["twice"]))]),
        "gama-chrm": png([(b"gAMA", struct.pack(">I", 100000)),
                          (b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000))]),
    }
    for name, data in pngs.items():
        with open(os.path.join(OPEN, "seed-png-colour-" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
