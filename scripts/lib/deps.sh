# Installs the Debian/Ubuntu packages that are missing, with sudo when not root.
# Usage: ensure_packages PKG...
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # Another install under way holds the package lock: wait for it rather than fail.
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the editor needs.
# librsvg (with cairo) is the SVG renderer of glimmerdraw-svg-render; zlib inflates SVGZ;
# libimagequant makes palettes for 8- and 4-bit icon entries; zopfli compresses the smallest PNGs;
# libzip reads and writes the layered files (.glimmer, OpenRaster); help2man makes each
# program's manual page from its --help (for the installed files and the .deb); libXcursor reads
# and writes X11 cursors; ISA-L inflates the image data of big PNG pictures; OpenJPEG decodes
# the JPEG 2000 elements of ICNS files; Little CMS converts colour profiles to sRGB; libdeflate
# compresses the image data of the PNG files written. Qt's Linguist tools (qt6-tools-dev for
# CMake, qt6-l10n-tools: lupdate and lrelease) make the translations; qt6-translations-l10n
# holds Qt's own.
RUN_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev fonts-dejavu-core
              libpng-dev libjpeg62-turbo-dev librsvg2-dev libcairo2-dev zlib1g-dev libimagequant-dev libzopfli-dev
              libzip-dev help2man libxcursor-dev libisal-dev libopenjp2-7-dev liblcms2-dev libdeflate-dev
              qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# What the tests need besides: test frameworks, a real X server and a window manager (openbox;
# x11-utils: xwininfo, xprop), the peer readers, desktop tools;
# Chromium (the web kit's installability), appstream (the metainfo's validator), lintian (the
# .deb's checker) and jsonschema (the document format's schema); Wine (64-bit) and MinGW-w64 to
# build and run the Windows program that loads our cursors and icons, and whose Windows programs
# and libraries the icon groups' reader is checked against; Gtk 3 for Python (with the hicolor
# theme's index and librsvg's pixbuf loader) to look our icon themes up as the desktop does;
# the accessibility bus (at-spi2-core, on a session bus of dbus-daemon) and python3-pyatspi,
# which read the editor as a screen reader does.
# Krita, which reads our OpenRaster
# files back in e2e_openraster_krita where it is installed, is left out: 58 packages and 99 MB
# for that one check.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps x11-utils openbox imagemagick icoutils
               python3 python3-pil desktop-file-utils xdotool xclip librsvg2-bin icnsutils
               chromium appstream lintian python3-jsonschema wine wine64 gcc-mingw-w64-x86-64
               python3-gi gir1.2-gtk-3.0 hicolor-icon-theme librsvg2-common
               at-spi2-core dbus-daemon python3-pyatspi)

# Compiler cache, when the machine has one: rebuilds of several checkouts share objects.
# Written as an if: sourced under set -e, a false last test would end the caller silently.
CMAKE_LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
    CMAKE_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
