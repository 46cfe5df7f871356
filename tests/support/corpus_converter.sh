#!/usr/bin/env bash
# The converter as the image corpus's checker runs it (INPUT -o OUTPUT), storing every size
# anew as one entry: that checker reads 32-bit and PNG entries only, one square entry per
# side, while an icon's own entries (palettes, variants, odd shapes) are otherwise written
# back as they were. GLIMMERDRAW_ICO names the converter.
#
# The corpus's references are the pictures' samples as stored, while an open turns a picture
# tagged with a colour profile or a gamma into sRGB: the converter reads a copy of a PNG without
# its iCCP, sRGB, gAMA and cHRM chunks, and of a JPEG without its ICC profile (the conversion
# itself is colour_test.cpp's).
set -euo pipefail
input=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$input" "$work/input" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
out = data
if data.startswith(b"\x89PNG\r\n\x1a\n"):
    at, kept = 8, [data[:8]]
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        end = min(len(data), at + 12 + length)
        if kind not in (b"iCCP", b"sRGB", b"gAMA", b"cHRM"):
            kept.append(data[at:end])
        at = end
    kept.append(data[at:])
    out = b"".join(kept)
elif data.startswith(b"\xff\xd8"):
    at, kept = 2, [data[:2]]
    while at + 4 <= len(data) and data[at] == 0xFF and data[at + 1] not in (0xDA, 0xD9):
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        end = at + 2 + length
        if not (data[at + 1] == 0xE2 and data[at + 4:at + 16] == b"ICC_PROFILE\0"):
            kept.append(data[at:end])
        at = end
    kept.append(data[at:])
    out = b"".join(kept)
open(sys.argv[2], "wb").write(out)
PY
"$GLIMMERDRAW_ICO" "$work/input" "$@" --storage auto
