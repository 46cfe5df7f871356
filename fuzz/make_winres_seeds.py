#!/usr/bin/env python3
"""Writes the seeds of the winres fuzz target into fuzz/corpus-winres/seed-*: small PE (32- and
64-bit), NE and .res files with icon, cursor and animated groups, names, languages, a PNG image,
absent images, and hand-made trees with loops and offsets out of bounds; and two of them into the
open target's corpus (fuzz/corpus/seed-program-*), whose open makes the chooser's thumbnails.
Standard library only."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-winres")
OPEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def png(w, h):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for x in range(w) for v in (x * 40 & 255, y * 40 & 255, 99, 255))
                   for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bitmap(w, h, bpp, fill):
    row = ((w * bpp + 31) // 32) * 4
    mask = ((w + 31) // 32) * 4
    palette = bytes(4 * (1 << bpp)) if bpp <= 8 else b""
    return (u32(40) + u32(w) + u32(2 * h) + u16(1) + u16(bpp) + bytes(24) + palette
            + bytes([fill]) * (row * h) + bytes(mask * h))


def group(entries, cursor=False):
    out = u16(0) + u16(2 if cursor else 1) + u16(len(entries))
    for w, h, bpp, size, ident in entries:
        if cursor:
            out += u16(w) + u16(h) + u16(1) + u16(bpp) + u32(size) + u16(ident)
        else:
            out += bytes((w & 255, h & 255, 0, 0)) + u16(1) + u16(bpp) + u32(size) + u16(ident)
    return out


def key(k):
    return (0, k) if isinstance(k, str) else (1, k)


def rsrc(resources, base):
    tree = {}
    for t, n, lang, d in resources:
        tree.setdefault(t, {}).setdefault(n, []).append((lang, d))
    size = lambda n: 16 + 8 * n
    types = sorted(tree, key=key)
    at = size(len(types))
    tdir, ndir, dentry, sat, dat = {}, {}, {}, {}, {}
    for t in types:
        tdir[t] = at
        at += size(len(tree[t]))
    for t in types:
        for n in sorted(tree[t], key=key):
            ndir[(t, n)] = at
            at += size(len(tree[t][n]))
    for t in types:
        for n in sorted(tree[t], key=key):
            for i, _ in enumerate(tree[t][n]):
                dentry[(t, n, i)] = at
                at += 16
    for t in types:
        for k in [t] + list(tree[t]):
            if isinstance(k, str) and k not in sat:
                sat[k] = at
                at += 2 + 2 * len(k)
    at = (at + 7) & ~7
    for t in types:
        for n in sorted(tree[t], key=key):
            for i, (_, d) in enumerate(tree[t][n]):
                dat[(t, n, i)] = at
                at += (len(d) + 7) & ~7
    buf = bytearray(at)

    def wdir(where, entries):
        named = sum(1 for k, _ in entries if isinstance(k, str))
        buf[where + 12:where + 16] = u16(named) + u16(len(entries) - named)
        for i, (k, target) in enumerate(entries):
            name = (0x80000000 | sat[k]) if isinstance(k, str) else k
            buf[where + 16 + 8 * i:where + 24 + 8 * i] = u32(name) + u32(target)
    wdir(0, [(t, 0x80000000 | tdir[t]) for t in types])
    for t in types:
        names = sorted(tree[t], key=key)
        wdir(tdir[t], [(n, 0x80000000 | ndir[(t, n)]) for n in names])
        for n in names:
            wdir(ndir[(t, n)], [(lang, dentry[(t, n, i)]) for i, (lang, _) in enumerate(tree[t][n])])
            for i, (_, d) in enumerate(tree[t][n]):
                e = dentry[(t, n, i)]
                buf[e:e + 8] = u32(base + dat[(t, n, i)]) + u32(len(d))
                buf[dat[(t, n, i)]:dat[(t, n, i)] + len(d)] = d
    for k, where in sat.items():
        s = k.encode("utf-16-le")
        buf[where:where + 2 + len(s)] = u16(len(k)) + s
    return bytes(buf)


def pe(section, wide=True, rva=0x1000):
    raw = (len(section) + 511) & ~511
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = u32(64)
    opt_size = 240 if wide else 224
    coff = u16(0x8664 if wide else 0x14C) + u16(1) + bytes(12) + u16(opt_size) + u16(0x2022)
    opt = bytearray(opt_size)
    opt[0:2] = u16(0x20B if wide else 0x10B)
    count = 108 if wide else 92
    opt[count:count + 4] = u32(16)
    opt[count + 20:count + 28] = u32(rva) + u32(len(section))
    sec = b".rsrc\0\0\0" + u32(len(section)) + u32(0x1000) + u32(raw) + u32(0x200) + bytes(16)
    head = bytes(dos) + b"PE\0\0" + coff + bytes(opt) + sec
    return head + bytes(0x200 - len(head)) + section + bytes(raw - len(section))


def ne(resources, shift=4):
    types = {}
    for t, n, _, d in resources:
        types.setdefault(t, []).append((n, d))
    size = 2 + sum(8 + 12 * len(v) for v in types.values()) + 2
    strings = bytearray()
    offsets = {}

    def ident(k):
        if isinstance(k, int):
            return 0x8000 | k
        if k not in offsets:
            offsets[k] = size + len(strings)
            strings.extend(bytes([len(k)]) + k.encode())
        return offsets[k]
    ids = [(ident(t), [(ident(n), d) for n, d in v]) for t, v in types.items()]
    table_len = size + len(strings) + 1
    unit = 1 << shift
    at = ((128 + table_len + unit - 1) // unit) * unit
    table = bytearray(u16(shift))
    blobs = bytearray()
    for t, names in ids:
        table += u16(t) + u16(len(names)) + u32(0)
        for n, d in names:
            units = (len(d) + unit - 1) // unit
            table += u16(at >> shift) + u16(units) + u16(0x30) + u16(n) + u32(0)
            blobs += d + bytes(units * unit - len(d))
            at += units * unit
    table += u16(0) + strings + b"\0"
    header = bytearray(64)
    header[0:2] = b"NE"
    header[0x24:0x26] = u16(64)
    header[0x26:0x28] = u16(64 + len(table))
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = u32(64)
    out = bytes(dos) + bytes(header) + bytes(table)
    out += bytes(((len(out) + unit - 1) // unit) * unit - len(out))
    return out + bytes(blobs)


def res(resources):
    def ident(k):
        return (k.encode("utf-16-le") + b"\0\0") if isinstance(k, str) else u16(0xFFFF) + u16(k)

    def entry(t, n, lang, d):
        names = ident(t) + ident(n)
        names += bytes((-(8 + len(names))) % 4)
        e = u32(len(d)) + u32(8 + len(names) + 16) + names + u32(0) + u16(0x1030) + u16(lang) + u32(0) + u32(0) + d
        return e + bytes((-len(e)) % 4)
    return entry(0, 0, 0, b"") + b"".join(entry(*r) for r in resources)


def sample(lang=1033):
    a, b, c = bitmap(16, 16, 32, 0x22), bitmap(32, 32, 8, 0x33), png(8, 8)
    cur = u16(3) + u16(4) + bitmap(32, 32, 1, 0x55)
    return [
        (3, 1, lang, a), (3, 2, lang, b), (3, 3, lang, c),
        (14, "MAIN", lang, group([(16, 16, 32, len(a), 1), (32, 32, 8, len(b), 2), (8, 8, 32, len(c), 3)])),
        (14, 7, lang, group([(32, 32, 8, len(b), 2), (48, 48, 32, 100, 9)])),
        (1, 1, lang, cur), (12, 5, lang, group([(32, 64, 1, len(cur), 1)], True)),
        (21, "BUSY", lang, b"RIFF\x04\0\0\0ACON"),
    ]


def hand_tree(type_target, name_target, language_target, data_rva, data_size):
    t = bytearray(0x100)

    def d(at, entries):
        t[at + 14:at + 16] = u16(len(entries))
        for i, (n, target) in enumerate(entries):
            t[at + 16 + 8 * i:at + 24 + 8 * i] = u32(n) + u32(target)
    d(0, [(14, type_target)])
    d(0x20, [(1, name_target)])
    d(0x40, [(0, language_target)])
    t[0x60:0x68] = u32(data_rva) + u32(data_size)
    g = group([(16, 16, 32, 10, 1)])
    t[0x80:0x80 + len(g)] = g
    return bytes(t)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "pe64": pe(rsrc(sample(), 0x1000)),
        "pe32": pe(rsrc(sample(), 0x1000), wide=False),
        "pe-languages": pe(rsrc(sample(1031) + sample(1033), 0x1000)),
        "ne": ne(sample()),
        "ne-shift0": ne(sample(), 0),
        "res": res(sample()),
        "pe-loop": pe(hand_tree(0x80000020, 0x80000000, 0x60, 0x1080, 12)),
        "pe-deep": pe(hand_tree(0x80000020, 0x80000040, 0x80000020, 0x1080, 12)),
        "pe-outside": pe(hand_tree(0x80000020, 0x80000040, 0x60, 0x7FFF0000, 12)),
        "pe-no-tree": pe(b""),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, "seed-" + name), "wb") as f:
            f.write(data)
    for name in ("pe64", "ne"):
        with open(os.path.join(OPEN, "seed-program-" + name), "wb") as f:
            f.write(seeds[name])


if __name__ == "__main__":
    main()
