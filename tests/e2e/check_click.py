"""Checks the canvas after a pencil click on image pixel (10, 5) at scale 8."""
import sys
from PIL import Image

before = Image.open(sys.argv[1]).convert("RGB").load()
after = Image.open(sys.argv[2]).convert("RGB").load()
gx, gy = int(sys.argv[3]), int(sys.argv[4])
GRID, WHITE, BLACK = (0xDD,) * 3, (255,) * 3, (0, 0, 0)
errors = []


def expect(x, y, want, what):
    got = after[gx + x, gy + y]
    if got != want:
        errors.append(f"{what} at canvas ({x}, {y}): got {got}, want {want}")


# The clicked block: the 7 x 7 interior is black, its grid lines stay #ddd.
for dy in range(1, 8):
    for dx in range(1, 8):
        expect(10 * 8 + dx, 5 * 8 + dy, BLACK, "clicked block")
for d in range(0, 9):
    expect(10 * 8, 5 * 8 + d, GRID, "grid line left of the block")
    expect(10 * 8 + d, 5 * 8, GRID, "grid line above the block")
# Every other block in view is white, every grid line #ddd.
for by in range(0, 40):
    for bx in range(0, 40):
        if (bx, by) == (10, 5):
            continue
        expect(bx * 8 + 4, by * 8 + 4, WHITE, "untouched block")
    expect(by * 8, 3, GRID, "vertical grid line")
    expect(3, by * 8, GRID, "horizontal grid line")
if errors:
    print("\n".join(errors[:20]))
    sys.exit(1)
print("canvas after the click: ok")
