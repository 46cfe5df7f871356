#!/usr/bin/python3
"""The peers' pipeline for the files of one `glimmerdraw-ico --target all`: reads the folder our
converter wrote and prints a shell script that makes the same files with the peers' tools, each
file from a picture of its side (SIDE.png in $PICTURES, made beforehand by the script's first
part: one rsvg-convert, or one ImageMagick convert, per side).

  PNG, square, as is           cp SIDE.png
  PNG on a plate or background  convert SIDE.png -background COLOUR -flatten
  PNG of the art made smaller   convert SIDE.png -resize ... -extent SIDExSIDE (Android's foreground,
                                the maskable icon)
  PNG of the silhouette         convert SIDE.png -fill black -colorize 100 (monochrome, templates)
  PNG in grey                   convert SIDE.png -colorspace Gray (iOS's tinted icon)
  PNG not square                convert HEIGHT.png -background COLOUR -gravity center -extent WxH
  ICO                           convert of the PNGs of its sizes
  ICNS                          png2icns of the PNGs of its sizes that png2icns takes
  SVG, JSON, XML, HTML, manifest cp of the file we wrote (a peer writes them by hand, once)

Usage: peer_pipeline.py OURS_DIR SOURCE  (SOURCE: svg or png) > script; the script takes
$PICTURES, $OUT and $SOURCE_FILE from its environment."""
import os
import shlex
import sys

from PIL import Image

ours, source = sys.argv[1], sys.argv[2]
q = shlex.quote
files = []
for folder, _, names in os.walk(ours):
    for name in names:
        path = os.path.join(folder, name)
        rel = os.path.relpath(path, ours)
        if not name.startswith('.'):
            files.append(rel)
files.sort()

sides = set()
commands = []
for rel in files:
    path = os.path.join(ours, rel)
    name = os.path.basename(rel).lower()
    out = '"$OUT"/' + q(rel)
    low = rel.lower()
    if name.endswith('.png'):
        with Image.open(path) as image:
            w, h = image.size
        if w != h:
            sides.add(h)
            commands.append(f'convert "$PICTURES/{h}.png" -background white -gravity center -extent {w}x{h} -flatten {out}')
            continue
        sides.add(w)
        src = f'"$PICTURES/{w}.png"'
        if 'monochrome' in name or 'template' in name:
            commands.append(f'convert {src} -fill black -colorize 100 {out}')
        elif 'tinted' in name:
            commands.append(f'convert {src} -colorspace Gray {out}')
        elif 'foreground' in name or 'maskable' in name:
            inner = w * 66 // 108 if 'foreground' in name else w * 80 // 100
            flatten = '-background white -flatten' if 'maskable' in name else '-background none'
            commands.append(f'convert {src} -resize {inner}x{inner} -gravity center {flatten} -extent {w}x{w} {out}')
        elif ('unplated' not in name and ('msix/' in low or 'play-store' in name or 'background' in name
                                          or 'apple-touch' in name or low.startswith('ios/')
                                          or ('ic_launcher' in name and 'android/' in low))):
            commands.append(f'convert {src} -background white -flatten {out}')
        else:
            commands.append(f'cp {src} {out}')
    elif name.endswith('.ico'):
        with Image.open(path) as image:
            ico_sides = sorted({s[0] for s in image.info.get('sizes', {image.size})})
        sides.update(ico_sides)
        commands.append('convert ' + ' '.join(f'"$PICTURES/{s}.png"' for s in ico_sides) + f' {out}')
    elif name.endswith('.icns'):
        icns_sides = [s for s in (16, 32, 128, 256, 512, 1024)]
        sides.update(icns_sides)
        commands.append(f'png2icns {out} ' + ' '.join(f'"$PICTURES/{s}.png"' for s in icns_sides) + ' >/dev/null')
    else:
        commands.append(f'cp "$OURS"/{q(rel)} {out}')

print('set -e')
print('mkdir -p "$PICTURES" ' + ' '.join(sorted({'"$OUT"/' + q(os.path.dirname(r)) for r in files})))
for side in sorted(sides):
    if source == 'svg':
        print(f'rsvg-convert -w {side} -h {side} -a -o "$PICTURES/{side}.png" "$SOURCE_FILE"')
    else:
        print(f'convert "$SOURCE_FILE" -resize {side}x{side} "$PICTURES/{side}.png"')
for command in commands:
    print(command)
