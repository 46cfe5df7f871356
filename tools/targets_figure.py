#!/usr/bin/python3
"""Makes docs/targets.png for the README: one logo exported to every target by glimmerdraw-ico
(--target all, with the macOS inset and a dark background for the opaque icons), the files of
each target side by side at their own size (the large ones reduced to 128), on a light
checkerboard where they are transparent; SVG files (the symbolic icons) drawn by rsvg-convert.

Usage: tools/targets_figure.py BUILD_DIR SVG [OUT]   (needs python3-pil and librsvg2-bin)"""
import os, subprocess, sys, tempfile
from PIL import Image, ImageDraw

build, svg = sys.argv[1], sys.argv[2]
out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "..", "docs", "targets.png")
work = os.path.join(tempfile.mkdtemp(prefix="targets-figure."), "icons")
subprocess.run([os.path.join(build, "glimmerdraw-ico"), svg, "--target", "all", "--macos-inset", "--iconset",
                "--background", "#2b3440",
                "--name", "logo", "-o", work], check=True)


def ico(name, side):
    im = Image.open(os.path.join(work, name))
    return im.ico.getimage((side, side)).convert("RGBA")


def png(name):
    return Image.open(os.path.join(work, name)).convert("RGBA")


def svg(name, side):
    drawn = os.path.join(work, f"drawn-{side}.png")
    subprocess.run(["rsvg-convert", "-w", str(side), "-h", str(side), "-o", drawn, os.path.join(work, name)], check=True)
    return png(drawn)


# Each target: its label and its pictures (caption, image).
targets = [
    ("Windows: logo.ico", [(f"{s}", ico("windows/logo.ico", s)) for s in (16, 24, 32, 48, 64, 256)]),
    ("macOS: logo.icns (inset to Apple's grid)",
     [("16", png("macos/logo.iconset/icon_16x16.png")), ("32", png("macos/logo.iconset/icon_32x32.png")),
      ("128", png("macos/logo.iconset/icon_128x128.png")), ("1024", png("macos/logo.iconset/icon_512x512@2x.png"))]),
    ("Web (on --background #2b3440)", [("favicon 16", ico("web/favicon.ico", 16)), ("favicon 32", ico("web/favicon.ico", 32)),
             ("apple-touch-icon", png("web/apple-touch-icon.png")), ("icon-192", png("web/icon-192.png")),
             ("maskable 512", png("web/icon-maskable-512.png"))]),
    ("Linux: hicolor, and the symbolic icon from Mono",
     [(f"{s}", png(f"linux/hicolor/{s}x{s}/apps/logo.png")) for s in (16, 24, 32, 48, 256)] +
     [("symbolic 16", svg("linux/hicolor/symbolic/apps/logo-symbolic.svg", 16)),
      ("symbolic 32", svg("linux/hicolor/symbolic/apps/logo-symbolic.svg", 32))]),
    ("Microsoft Store (MSIX): plated, unplated, light unplated, tiles",
     [("targetsize-32", png("msix/Assets/AppList.targetsize-32.png")),
      ("unplated 32", png("msix/Assets/AppList.targetsize-32_altform-unplated.png")),
      ("lightunplated 32", png("msix/Assets/AppList.targetsize-32_altform-lightunplated.png")),
      ("Square150x150", png("msix/Assets/Square150x150Logo.scale-100.png")),
      ("Wide310x150", png("msix/Assets/Wide310x150Logo.scale-100.png"))]),
    ("Android: adaptive layers, legacy icons, Play Store",
     [("foreground", png("android/res/mipmap-xxxhdpi/ic_launcher_foreground.png")),
      ("background", png("android/res/mipmap-xxxhdpi/ic_launcher_background.png")),
      ("monochrome", png("android/res/mipmap-xxxhdpi/ic_launcher_monochrome.png")),
      ("ic_launcher", png("android/res/mipmap-xxxhdpi/ic_launcher.png")),
      ("ic_launcher_round", png("android/res/mipmap-xxxhdpi/ic_launcher_round.png")),
      ("play-store-512", png("android/play-store-512.png"))]),
    ("iOS: AppIcon.appiconset, its light, dark and tinted 1024",
     [("AppIcon", png("ios/AppIcon.appiconset/AppIcon.png")),
      ("dark", png("ios/AppIcon.appiconset/AppIcon-dark.png")),
      ("tinted", png("ios/AppIcon.appiconset/AppIcon-tinted.png"))]),
    ("Web: the monochrome icon of the manifest",
     [("icon-monochrome-512", png("web/icon-monochrome-512.png"))]),
    ("Tray: menu-bar templates, the notification-area icon",
     [("Template 16pt", png("tray/menu-bar-16pt/logoTemplate.png")),
      ("@2x", png("tray/menu-bar-16pt/logoTemplate@2x.png")),
      ("Template 22pt", png("tray/menu-bar-22pt/logoTemplate@2x.png"))] +
     [(f"tray.ico {s}", ico("tray/logo-tray.ico", s)) for s in (16, 24, 32, 48)]),
]

pad, label_h, caption_h, shown_max = 14, 20, 16, 128
rows = []
for title, cells in targets:
    shown = []
    for caption, img in cells:
        if max(img.width, img.height) > shown_max:
            scale = shown_max / max(img.width, img.height)
            img = img.resize((round(img.width * scale), round(img.height * scale)), Image.LANCZOS)
        shown.append((caption, img))
    rows.append((title, shown))
width = pad + max(sum(max(img.width, 104) + pad for _, img in cells) for _, cells in rows)
height = pad + sum(label_h + shown_max + caption_h + pad for _ in rows)
figure = Image.new("RGBA", (width, height), (255, 255, 255, 255))
draw = ImageDraw.Draw(figure)
y = pad
for title, cells in rows:
    draw.text((pad, y), title, fill=(0, 0, 0, 255))
    x = pad
    for caption, img in cells:
        board = Image.new("RGBA", img.size, (255, 255, 255, 255))
        bd = ImageDraw.Draw(board)
        for by in range(0, img.height, 8):
            for bx in range(0, img.width, 8):
                if (bx // 8 + by // 8) % 2:
                    bd.rectangle([bx, by, bx + 7, by + 7], fill=(228, 228, 228, 255))
        board.alpha_composite(img)
        top = y + label_h + shown_max - img.height
        figure.paste(board, (x, top))
        draw.text((x, y + label_h + shown_max + 2), caption, fill=(90, 90, 90, 255))
        x += max(img.width, 104) + pad
    y += label_h + shown_max + caption_h + pad
figure.convert("RGB").save(out, optimize=True)
print(out)
