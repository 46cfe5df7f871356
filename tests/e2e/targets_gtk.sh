#!/usr/bin/env bash
# The Linux icons as the desktop finds them: a document of layers exported to the linux and tray
# targets, installed in a prefix's share/icons/hicolor (with the system's index.theme), and Gtk 3
# (python3-gi) looking the icon up by its name at each size the theme holds (the file ours, the
# picture its size) and the symbolic icon by NAME-symbolic at 16 and 32, recoloured by the
# theme's colour. AppStream's validator agrees with the converter on which names are
# application ids: a metainfo file naming each as its id and icon is refused as not reverse DNS
# exactly where the converter says the name is no id, and a whole one for an id passes.
# Usage: targets_gtk.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
bin="$build/glimmerdraw-ico"
py=/usr/bin/python3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
gtk=1 appstream=1
"$py" -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null ||
    { echo "no Gtk 3 for python3 (python3-gi, gir1.2-gtk-3.0): its lookups are not checked"; gtk=0; }
[ -f /usr/share/icons/hicolor/index.theme ] || { echo "no hicolor-icon-theme: Gtk's lookups are not checked"; gtk=0; }
command -v appstreamcli >/dev/null || { echo "no appstreamcli: the ids are not checked"; appstream=0; }
[ "$gtk$appstream" != 00 ] || { echo "SKIP: neither Gtk nor appstreamcli is installed"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/layered_logo" logo.glimmer
mkdir -p prefix/share
"$bin" logo.glimmer --target linux -o prefix/share/icons --name org.example.Logo 2>/dev/null ||
    fail "the linux export failed"
cp /usr/share/icons/hicolor/index.theme prefix/share/icons/hicolor/ 2>/dev/null || true

if [ "$gtk" = 1 ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$py" - prefix/share/icons <<'PY' || fail "Gtk does not find our icons"
import sys, gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gtk, Gdk
theme = Gtk.IconTheme.new()
theme.set_search_path([sys.argv[1]])
theme.set_custom_theme("hicolor")
for size in (16, 22, 24, 32, 48, 64, 128, 256, 512):
    info = theme.lookup_icon("org.example.Logo", size, Gtk.IconLookupFlags.FORCE_SIZE)
    assert info, f"no icon at {size}"
    assert info.get_filename().endswith(f"hicolor/{size}x{size}/apps/org.example.Logo.png"), info.get_filename()
    picture = info.load_icon()
    assert (picture.get_width(), picture.get_height()) == (size, size), (size, picture.get_width())
for size in (16, 32):
    info = theme.lookup_icon("org.example.Logo-symbolic", size, 0)
    assert info and info.get_filename().endswith("hicolor/symbolic/apps/org.example.Logo-symbolic.svg"), size
    colour = Gdk.RGBA()
    colour.parse("#d02010")
    picture, recoloured = info.load_symbolic(colour, None, None, None)
    assert recoloured, "the symbolic icon was not recoloured"
    # The drawn Mono is the middle half of the square: in the theme's colour, transparent around.
    n, stride, pixels = picture.get_n_channels(), picture.get_rowstride(), picture.get_pixels()
    at = lambda x, y: tuple(pixels[y * stride + x * n: y * stride + x * n + n])
    middle = size // 2
    assert at(middle, middle)[:3] == (0xd0, 0x20, 0x10) and at(middle, middle)[3] == 255, at(middle, middle)
    assert at(1, 1)[3] == 0, at(1, 1)
print("Gtk: every size and the symbolic icon found and loaded")
PY
fi

if [ "$appstream" = 1 ]; then
    metainfo() {
        cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>$1</id>
  <metadata_license>CC0-1.0</metadata_license>
  <project_license>GPL-3.0-or-later</project_license>
  <name>Logo</name>
  <summary>Shows the exported icon</summary>
  <description><p>An application whose icon is the one exported for the desktop, named as its id.</p></description>
  <launchable type="desktop-id">$1.desktop</launchable>
  <icon type="stock">$1</icon>
  <categories><category>Graphics</category></categories>
  <content_rating type="oars-1.1"/>
  <releases><release version="1.0" date="2026-01-01"/></releases>
</component>
XML
    }
    for name in org.example.Logo io.github.some_one.Tool org.example.my-app logo org.example Logo.App; do
        mkdir -p "ids/$name"
        "$bin" logo.glimmer --target linux -o "ids/$name/icons" --name "$name" 2>"ids/$name/said.txt" ||
            fail "the export named $name failed"
        metainfo "$name" >"ids/$name/$name.metainfo.xml"
        appstreamcli validate --no-net --no-color "ids/$name/$name.metainfo.xml" >"ids/$name/valid.txt" 2>&1 || true
        ours=$(grep -c "is not an application id" "ids/$name/said.txt" || true)
        theirs=$(grep -c "cid-desktopapp-is-not-rdns" "ids/$name/valid.txt" || true)
        [ "$ours" = "$theirs" ] || fail "$name: the converter says $ours, appstreamcli $theirs: $(cat "ids/$name/valid.txt")"
        if [ "$ours" = 0 ] && grep -qE '^[EW]: ' "ids/$name/valid.txt"; then
            fail "$name: appstreamcli validate: $(cat "ids/$name/valid.txt")"
        fi
    done
    echo "appstreamcli: the application ids agree"
fi
