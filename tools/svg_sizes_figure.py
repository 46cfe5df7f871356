#!/usr/bin/python3
"""Makes docs/svg-sizes.png for the README: one logo's 16 and 32 frames as glimmerdraw-ico
renders them from the vector, beside the same sizes resampled (Lanczos) from its 256 frame,
each enlarged 8 times without smoothing.

Usage: tools/svg_sizes_figure.py BUILD_DIR SVG [OUT]   (needs python3-pil)"""
import os, subprocess, sys, tempfile
from PIL import Image, ImageDraw

build, svg = sys.argv[1], sys.argv[2]
out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "..", "docs", "svg-sizes.png")
cli = os.path.join(build, "glimmerdraw-ico")
work = tempfile.mkdtemp(prefix="svg-figure.")


def frames(ico):
    im = Image.open(ico)
    return {s: im.ico.getimage((s, s)).convert("RGBA") for s in (256, 32, 16)}


# From the vector: every frame rendered at its own side.
subprocess.run([cli, svg, "-o", os.path.join(work, "vector.ico")], check=True)
vector = frames(os.path.join(work, "vector.ico"))
# From one raster: the 256 frame as a PNG, opened as any picture, the rest resampled from it.
vector[256].save(os.path.join(work, "256.png"))
subprocess.run([cli, os.path.join(work, "256.png"), "-o", os.path.join(work, "raster.ico")], check=True)
raster = frames(os.path.join(work, "raster.ico"))

zoom, pad, label_h = 8, 16, 20
cells = [("16 from the vector", vector[16]), ("16 resampled from 256", raster[16]),
         ("32 from the vector", vector[32]), ("32 resampled from 256", raster[32])]
width = pad + sum(img.width * zoom + pad for _, img in cells)
height = pad + label_h + 32 * zoom + pad
figure = Image.new("RGBA", (width, height), (255, 255, 255, 255))
draw = ImageDraw.Draw(figure)
x = pad
for label, img in cells:
    big = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST)
    # A light checkerboard shows transparency.
    board = Image.new("RGBA", big.size, (255, 255, 255, 255))
    bd = ImageDraw.Draw(board)
    for by in range(0, big.height, zoom):
        for bx in range(0, big.width, zoom):
            if (bx // zoom + by // zoom) % 2:
                bd.rectangle([bx, by, bx + zoom - 1, by + zoom - 1], fill=(228, 228, 228, 255))
    board.alpha_composite(big)
    draw.text((x, pad), label, fill=(0, 0, 0, 255))
    figure.paste(board, (x, pad + label_h))
    x += big.width + pad
figure.convert("RGB").save(out, optimize=True)
print(out)
