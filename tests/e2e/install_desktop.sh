#!/usr/bin/env bash
# cmake --install into a temporary prefix: the programs, the menu entry, the icons, the metainfo
# and the manual pages, each named as the installed desktop expects them.
set -u
BUILD=$1
SRC=$2
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install"

[ -x "$PREFIX/bin/glimmerdraw" ] || fail "no bin/glimmerdraw"
APP_ID=org.quillfen.Glimmerdraw
ENTRY="$PREFIX/share/applications/$APP_ID.desktop"
[ -f "$ENTRY" ] || fail "no desktop entry"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (Debian package desktop-file-utils)"
OUT=$(desktop-file-validate "$ENTRY" 2>&1) || fail "desktop-file-validate: $OUT"
[ -z "$OUT" ] || fail "desktop-file-validate: $OUT"

grep -qx 'Name=Glimmerdraw' "$ENTRY" || fail "Name"
grep -qx 'Exec=glimmerdraw %f' "$ENTRY" || fail "Exec"
grep -qx "Icon=$APP_ID" "$ENTRY" || fail "Icon"
grep -qx 'Type=Application' "$ENTRY" || fail "Type"
grep -q '^Categories=.*Graphics;' "$ENTRY" || fail "Categories"
grep -q '^MimeType=.*image/vnd.microsoft.icon;' "$ENTRY" || fail "MimeType ico"
grep -q '^MimeType=.*image/x-icon;' "$ENTRY" || fail "MimeType x-icon"

# The licence, where software centres read it.
META="$PREFIX/share/metainfo/$APP_ID.metainfo.xml"
[ -f "$META" ] || fail "no metainfo"
python3 -c 'import sys, xml.etree.ElementTree as T; r = T.parse(sys.argv[1]).getroot(); sys.exit(r.findtext("project_license") != "GPL-3.0-or-later")' "$META" \
  || fail "metainfo: project_license is not GPL-3.0-or-later"
grep -q "GNU GENERAL PUBLIC LICENSE" "$SRC/LICENSE" && grep -q "Version 3" "$SRC/LICENSE" || fail "LICENSE is not the GPL 3"

# The icon in the hicolor theme: PNG files whose header size matches their folder.
for n in 16 24 32 48 64 128 256; do
  f="$PREFIX/share/icons/hicolor/${n}x${n}/apps/$APP_ID.png"
  [ -f "$f" ] || fail "no $f"
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$f is no PNG"
  w=$(od -An -tu1 -j16 -N4 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$w" = "$n" ] && [ "$h" = "$n" ] || fail "$f is ${w}x${h}"
done
# A manual page for each program, made from its --help; the package's copyright and changelog.
for p in glimmerdraw glimmerdraw-ico glimmerdraw-svg-render; do
  [ -x "$PREFIX/bin/$p" ] || fail "no bin/$p"
  page="$PREFIX/share/man/man1/$p.1.gz"
  [ -f "$page" ] || fail "no manual page $page"
  zcat "$page" | grep -q "^\.TH ${p^^} \"1\"" || fail "$page is no manual page of $p"
  zcat "$page" | grep -q -- '--help' || fail "$page does not tell --help"
done
# The translations, found by the installed program beside its bin/; the manual page English
# whatever the language of the one who built it.
[ -f "$PREFIX/share/glimmerdraw/translations/glimmerdraw_de.qm" ] || fail "no German translation installed"
LANGUAGE=de LANG=de_DE.UTF-8 "$PREFIX/bin/glimmerdraw" --help | head -n 1 | grep -q '^Aufruf: glimmerdraw' ||
  fail "the installed editor does not speak German"
zcat "$PREFIX/share/man/man1/glimmerdraw.1.gz" | grep -q 'Aufruf' && fail "the manual page is not English"
for f in copyright changelog.gz; do
  [ -s "$PREFIX/share/doc/glimmerdraw/$f" ] || fail "no share/doc/glimmerdraw/$f"
done
echo PASS
