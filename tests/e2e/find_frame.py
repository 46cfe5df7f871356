"""Prints the screen position of the canvas frame's first pixel: just inside the top-left
corner of the grey one-pixel outline around the frame (lines of at least 64 pixels)."""
import sys
from PIL import Image

OUTLINE = (0x80, 0x80, 0x80)
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()

for y in range(h - 64):
    for x in range(w - 64):
        if px[x, y] == OUTLINE and all(px[x + d, y] == OUTLINE and px[x, y + d] == OUTLINE for d in range(64)):
            print(x + 1, y + 1)
            sys.exit(0)
print("frame outline not found", file=sys.stderr)
sys.exit(1)
