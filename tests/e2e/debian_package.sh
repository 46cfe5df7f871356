#!/usr/bin/env bash
# cpack -G DEB from the build: a .deb that holds the editor, the converter, the SVG renderer,
# the desktop entry, the icon, the metainfo and a manual page for each program; whose programs,
# unpacked, run (the converter renders an SVG through the renderer beside it); and on which
# lintian, where installed, reports no error. Not in a sanitizer build: its programs are no
# package's. Usage: debian_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
grep -q '^GLIMMER_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && { echo "SKIP: a sanitizer build"; exit 0; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (cmake, dpkg-dev)"; exit 0; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$work/cpack.log")"
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no .deb"
deb="${debs[0]}"
version="$("$build/glimmerdraw-ico" --version | awk '{print $2}')"
[ "$(basename "$deb")" = "glimmerdraw_${version}_$(dpkg --print-architecture).deb" ] || fail "named $(basename "$deb")"

listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
app=org.quillfen.Glimmerdraw
for path in usr/bin/glimmerdraw usr/bin/glimmerdraw-ico usr/bin/glimmerdraw-svg-render \
            usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/$app.png usr/share/icons/hicolor/256x256/apps/$app.png \
            usr/share/man/man1/glimmerdraw.1.gz usr/share/man/man1/glimmerdraw-ico.1.gz \
            usr/share/man/man1/glimmerdraw-svg-render.1.gz \
            usr/share/doc/glimmerdraw/copyright usr/share/doc/glimmerdraw/changelog.gz; do
    grep -qx "\./$path" <<<"$listing" || fail "the package lacks /$path"
done
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glimmerdraw ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
field Depends | grep -q 'libqt6widgets6' || fail "Depends: $(field Depends)"
# libzip is loaded when a layered file is read or written, so no program links it and the
# package names it itself.
field Depends | grep -qE '(^|, )libzip[0-9]+' || fail "Depends lacks libzip: $(field Depends)"
field Maintainer | grep -qE '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer: $(field Maintainer)"

# Unpacked, the programs run from where they are: the converter finds its renderer beside it.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/glimmerdraw" --version | grep -qx "glimmerdraw $version" || fail "glimmerdraw --version"
echo "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><circle cx='2' cy='2' r='2' fill='#369'/></svg>" \
    >"$work/logo.svg"
"$work/root/usr/bin/glimmerdraw-ico" "$work/logo.svg" -o "$work/logo.ico" || fail "the unpacked converter"
"$work/root/usr/bin/glimmerdraw-ico" --list "$work/logo.ico" | grep -q '^1	256x256' || fail "the converter's icon"
for program in glimmerdraw glimmerdraw-ico; do
    needed="$(objdump -p "$work/root/usr/bin/$program" | awk '$1 == "NEEDED" {print $2}')"
    ! grep -qE '^lib(zip|crypto|bz2)\.' <<<"$needed" || fail "$program links $(grep -E '^lib(zip|crypto|bz2)\.' <<<"$needed" | xargs)"
done
"$work/root/usr/bin/glimmerdraw-ico" "$work/logo.svg" -o "$work/logo.glimmer" || fail "the unpacked converter's .glimmer"
"$work/root/usr/bin/glimmerdraw-ico" "$work/logo.glimmer" -o "$work/again.ico" || fail "reading the .glimmer back"

if command -v lintian >/dev/null; then
    out="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)" || fail "lintian: $out"
    ! grep -q '^E: ' <<<"$out" || fail "lintian: $out"
    echo "lintian: no errors${out:+ (}$(grep -c '^W: ' <<<"$out" || true)${out:+ warnings)}"
else
    echo "lintian is not installed: the package is not checked by it"
fi
echo "debian package: ok"
