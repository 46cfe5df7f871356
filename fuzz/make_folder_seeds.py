#!/usr/bin/python3
"""Writes the seeds of the folder fuzz target (fuzz/corpus-folder/seed-*): folders of every kind
of icon set, sound and faulty, as the target reads them: the files in its order, joined by
"\\n--8<--\\n" (see folder_fuzz_target.cpp). Standard library only: the PNGs are made here.

Usage: fuzz/make_folder_seeds.py"""
import json, os, struct, zlib

SEP = b"\n--8<--\n"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-folder")


def png(width, height, rgba=(200, 80, 30, 255), alpha=True):
    raw = b"".join(b"\0" + bytes(rgba if alpha else rgba[:3]) * width for _ in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def ico(sides):
    entries = [png(s, s) for s in sides]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for side, data in zip(sides, entries):
        out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(entries)


def icns(elements):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


catalog = json.dumps({"images": [{"filename": "a.png", "idiom": "universal", "platform": "ios", "size": "1024x1024"},
                                 {"appearances": [{"appearance": "luminosity", "value": "dark"}],
                                  "filename": "a.png", "idiom": "universal", "platform": "ios", "size": "16x16"}],
                      "info": {"author": "xcode", "version": 1}}).encode()
adaptive = (b'<?xml version="1.0" encoding="utf-8"?>\n<adaptive-icon '
            b'xmlns:android="http://schemas.android.com/apk/res/android">\n'
            b'<background android:drawable="@color/white"/>\n'
            b'<foreground android:drawable="@mipmap/ic_launcher_foreground"/>\n'
            b'<monochrome android:drawable="@mipmap/ic_launcher_foreground"/>\n</adaptive-icon>\n')
manifest = json.dumps({"name": "x", "start_url": "/", "display": "standalone",
                       "icons": [{"src": "/icon.png", "sizes": "16x16", "purpose": "any maskable"}]}).encode()
composer = json.dumps({"fill": {"solid": "extended-srgb:1,1,1,1"},
                       "groups": [{"layers": [{"image-name": "a.png", "name": "A",
                                               "hidden-specializations": [{"value": False},
                                                                          {"appearance": "dark", "value": True}]}]}],
                       "supported-platforms": {"squares": "shared"}}).encode()
symbolic = b'<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M0 0H16V16H0Z"/></svg>'
metainfo = b'<?xml version="1.0"?><component type="desktop-application"><id>org.a.C</id></component>'

sound = [catalog, png(16, 16), adaptive, png(108, 108, (0, 0, 0, 0)), manifest, png(16, 16), composer,
         png(16, 16), symbolic, metainfo, png(16, 16), ico([16, 32, 48]),
         icns([(b"ic07", png(128, 128))]), png(512, 512, (30, 60, 90, 255), alpha=False)]
seeds = {
    "sound": sound,
    "faulty": [b'{"images": [', png(15, 16), adaptive.replace(b"<monochrome", b"<mono"), png(200, 100),
               b'{"icons": "none"}', b"\x89PNG\r\n\x1a\n", b'{"groups": [{"layers": [{}]}]}', png(16, 16, alpha=False),
               b"<svg><path></svg>", b"<component><id>", png(17, 17), png(16, 16), b"icns\0\0\0\x08ic07",
               png(512, 512)],
    "hostile": [b"[" * 5000, b"", b"<a>" * 3000, b"\0" * 64, b'{"icons": [' + b'{"sizes": "9999999x9999999"},' * 200 + b"{}]}",
                b"", b'{"groups": [' + b'{"layers": [{"image-name": "../../etc/passwd"}]},' * 100 + b"{}]}",
                b"", b"<!DOCTYPE x [<!ENTITY a 'aaaa'>]><svg>&a;&a;</svg>", b"", b"",
                struct.pack("<HHH", 0, 1, 65535), b"icns\xff\xff\xff\xff", b""],
}
os.makedirs(OUT, exist_ok=True)
for name, files in seeds.items():
    with open(os.path.join(OUT, "seed-" + name), "wb") as f:
        f.write(SEP.join(files))
print(f"{len(seeds)} seeds in {OUT}")
