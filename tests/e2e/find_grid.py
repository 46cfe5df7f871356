"""Prints the screen position of the canvas grid's top-left corner: the first point where a
#ddd vertical line and a #ddd horizontal line, both at least 64 pixels long, meet, with
further lines every 8 pixels."""
import sys
from PIL import Image

GRID = (0xDD, 0xDD, 0xDD)
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()


def is_corner(x, y):
    if x + 80 >= w or y + 80 >= h:
        return False
    for d in range(0, 64):
        if px[x + d, y] != GRID or px[x, y + d] != GRID:
            return False
    # The next lines of the grid, 8 pixels on, and a white block interior between them.
    return px[x + 8, y + 20] == GRID and px[x + 20, y + 8] == GRID and px[x + 4, y + 4] == (255, 255, 255)


for y in range(h):
    for x in range(w):
        if px[x, y] == GRID and is_corner(x, y):
            print(x, y)
            sys.exit(0)
print("grid not found", file=sys.stderr)
sys.exit(1)
