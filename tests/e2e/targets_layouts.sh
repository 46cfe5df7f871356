#!/usr/bin/env bash
# The text files of the targets read by a standard XML and JSON parser (Python's) against the
# layouts their platforms document, and the pictures they name read by Pillow: Android's
# adaptive icon (an <adaptive-icon> whose background, foreground and monochrome name mipmaps of
# 108 dp at every density; the legacy icons of 48 dp; the Play Store icon 512, RGB, sRGB, under
# 1 MB), the MSIX manifest snippet (every asset it names found as Windows' resource lookup finds
# it: by scale or target size, the unplated forms beside each target size, each at its size),
# the asset catalogs' Contents.json (iOS: one 1024 of each appearance, the default opaque; macOS:
# 16 to 512 at 1x and 2x) and the Icon Composer bundle's icon.json (fill, groups of layers whose
# images are in Assets/, appearances' specializations, platforms); of a document of layers and
# of a plain picture. Usage: targets_layouts.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
bin="$build/glimmerdraw-ico"
py=/usr/bin/python3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
"$py" -c 'import PIL' 2>/dev/null || { echo "SKIP: python3 has no Pillow (python3-pil)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/layered_logo" logo.glimmer
"$py" -c 'from PIL import Image; Image.new("RGBA", (300, 300), (40, 90, 200, 255)).save("plain.png")'
for input in logo.glimmer plain.png; do
    "$bin" "$input" --target android,msix,ios,macos -o "out-$input" --name org.example.Logo 2>/dev/null ||
        fail "the export of $input failed"
    "$py" - "out-$input" <<'PY' || fail "$input: a file is not as its platform documents it"
import json, os, re, sys
import xml.etree.ElementTree as T
from PIL import Image
out = sys.argv[1]
ANDROID = "{http://schemas.android.com/apk/res/android}"

def size_of(path):
    with Image.open(path) as image:
        return image.size

# ---- Android ----
res = os.path.join(out, "android", "res")
densities = {"mdpi": 1, "hdpi": 1.5, "xhdpi": 2, "xxhdpi": 3, "xxxhdpi": 4}
for xml_name in ("ic_launcher.xml", "ic_launcher_round.xml"):
    root = T.parse(os.path.join(res, "mipmap-anydpi-v26", xml_name)).getroot()
    assert root.tag == "adaptive-icon", root.tag
    layers = {child.tag: child.get(ANDROID + "drawable") for child in root}
    assert set(layers) == {"background", "foreground", "monochrome"}, layers
    for layer, drawable in layers.items():
        kind, name = re.fullmatch(r"@(mipmap|drawable)/(\w+)", drawable).groups()
        for density, scale in densities.items():
            path = os.path.join(res, f"{kind}-{density}", name + ".png")
            assert size_of(path) == (round(108 * scale), round(108 * scale)), (path, size_of(path))
for density, scale in densities.items():
    for name in ("ic_launcher.png", "ic_launcher_round.png"):
        assert size_of(os.path.join(res, f"mipmap-{density}", name)) == (round(48 * scale),) * 2, (density, name)
play = os.path.join(out, "android", "play-store-512.png")
with Image.open(play) as image:
    assert image.size == (512, 512) and image.mode == "RGB", (image.size, image.mode)
    assert "icc_profile" not in image.info, "the Play Store icon carries a profile"
assert os.path.getsize(play) <= 1024 * 1024

# ---- MSIX ----
msix = os.path.join(out, "msix")
N = {"f": "http://schemas.microsoft.com/appx/manifest/foundation/windows10",
     "uap": "http://schemas.microsoft.com/appx/manifest/uap/windows10"}
root = T.parse(os.path.join(msix, "msix-assets.xml")).getroot()
assert root.tag == "{%s}Package" % N["f"], root.tag
named = [root.find("f:Properties/f:Logo", N).text]
visual = root.find("f:Applications/f:Application/uap:VisualElements", N)
assert visual is not None and visual.get("DisplayName") and visual.get("BackgroundColor")
tile = visual.find("uap:DefaultTile", N)
named += [visual.get(a) for a in ("Square150x150Logo", "Square44x44Logo")]
named += [tile.get(a) for a in ("Square71x71Logo", "Wide310x150Logo", "Square310x310Logo")]
bases = {"StoreLogo": (50, 50), "Square150x150Logo": (150, 150), "AppList": (44, 44), "Square71x71Logo": (71, 71),
         "Wide310x150Logo": (310, 150), "Square310x310Logo": (310, 310)}
files = os.listdir(os.path.join(msix, "Assets"))
for asset in named:
    assert asset and asset.startswith("Assets\\") and asset.endswith(".png"), asset
    base = asset[len("Assets\\"):-4]
    for scale in (100, 125, 150, 200, 400):
        path = os.path.join(msix, "Assets", f"{base}.scale-{scale}.png")
        w, h = bases[base]
        assert size_of(path) == ((w * scale + 50) // 100, (h * scale + 50) // 100), (path, size_of(path))
targets = [f for f in files if re.fullmatch(r"AppList\.targetsize-\d+\.png", f)]
assert len(targets) == 14, targets
for f in targets:
    n = int(re.search(r"\d+", f).group())
    for form in ("", "_altform-unplated", "_altform-lightunplated"):
        assert size_of(os.path.join(msix, "Assets", f"AppList.targetsize-{n}{form}.png")) == (n, n), (n, form)

# ---- The asset catalogs ----
def catalog(folder):
    contents = json.load(open(os.path.join(folder, "Contents.json")))
    assert contents["info"] == {"author": "xcode", "version": 1}, contents["info"]
    return contents["images"]

ios = os.path.join(out, "ios", "AppIcon.appiconset")
appearances = {}
for image in catalog(ios):
    assert image["idiom"] == "universal" and image["platform"] == "ios" and image["size"] == "1024x1024", image
    value = [a["value"] for a in image.get("appearances", []) if a["appearance"] == "luminosity"]
    appearances[value[0] if value else "default"] = image["filename"]
assert set(appearances) == {"default", "dark", "tinted"}, appearances
for name in appearances.values():
    assert size_of(os.path.join(ios, name)) == (1024, 1024)
with Image.open(os.path.join(ios, appearances["default"])) as image:
    assert image.convert("RGBA").getextrema()[3] == (255, 255), "the default 1024 is not opaque"
mac = os.path.join(out, "macos", "AppIcon.appiconset")
slots = set()
for image in catalog(mac):
    assert image["idiom"] == "mac", image
    points, scale = int(image["size"].split("x")[0]), int(image["scale"][0])
    assert size_of(os.path.join(mac, image["filename"])) == (points * scale,) * 2, image
    slots.add((points, scale))
assert slots == {(p, s) for p in (16, 32, 128, 256, 512) for s in (1, 2)}, slots

# ---- The Icon Composer bundle ----
bundle = os.path.join(out, "macos", "org.example.Logo.icon")
icon = json.load(open(os.path.join(bundle, "icon.json")))
colour = re.compile(r"(extended-srgb|srgb|display-p3):([01]\.\d{5}),([01]\.\d{5}),([01]\.\d{5}),([01]\.\d{5})")
fills = [icon["fill"]] if "fill" in icon else [s["value"] for s in icon["fill-specializations"]]
for s in icon.get("fill-specializations", []):
    assert s.get("appearance") in (None, "dark", "light", "tinted"), s
for fill in fills:
    assert colour.fullmatch(fill["solid"]), fill
assert icon["supported-platforms"] == {"circles": ["watchOS"], "squares": "shared"}, icon["supported-platforms"]
assert isinstance(icon["groups"], list) and icon["groups"]
for group in icon["groups"]:
    assert group["layers"], group
    for layer in group["layers"]:
        assert isinstance(layer["name"], str)
        path = os.path.join(bundle, "Assets", layer["image-name"])
        assert os.path.isfile(path), path
        if path.endswith(".png"):
            assert size_of(path) == (1024, 1024), path
        assert 0 <= layer.get("opacity", 1) <= 1
        for s in layer.get("hidden-specializations", []):
            assert isinstance(s["value"], bool) and s.get("appearance") in (None, "dark", "light", "tinted"), s
print(f"{out}: Android, MSIX, the asset catalogs and the Icon Composer bundle are as documented")
PY
done
