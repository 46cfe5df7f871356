# Shared by the scripts that run our programs' files in Wine (64-bit): skips (status 77) when Wine
# or MinGW-w64 is missing, makes a work folder that is removed at the end with Wine's server,
# and keeps Wine's prefix in the build folder (making one takes seconds the first time only; the
# tests that use it take it one at a time). Needs `build` set; leaves the shell in "$work".
for tool in wine x86_64-w64-mingw32-gcc; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/test installs it)"; exit 77; }
done
work="$(mktemp -d)"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
