#!/usr/bin/env bash
# What a screen reader reads of the real editor: under Xvfb, with a session bus of its own and
# the accessibility bus (at-spi2-core), the editor started with QT_ACCESSIBILITY=1 is read with
# pyatspi (python3-pyatspi), as Orca reads it: its menus, its tool buttons and its canvas have
# their names, in English and, started in German, in German.
# Usage: x11_atspi.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
work="$(mktemp -d)"

/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "python3-pyatspi is not installed: skipped"; exit 77; }
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed: skipped"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed: skipped"; exit 77; }

. "$src/tests/e2e/lib/x11.sh"
x11_enter
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# A session bus of the script's own: the accessibility bus is started on it when first asked.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
bus=$!
x11_on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null; pkill -P "$bus" 2>/dev/null; kill "$bus" 2>/dev/null'
for ((i = 0; i < 100; i++)); do
    [ -s "$work/bus" ] && break
    sleep 0.05
done
[ -s "$work/bus" ] || x11_fail "no session bus: $(cat "$work/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")"
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# read_names LANGUAGE: the editor started in that language; prints "ROLE<TAB>NAME" for every
# object of its tree that has a name.
read_names() {
    x11_start_editor "$work/stdout" "$work/stderr" || x11_fail "no window"
    /usr/bin/python3 - >"$work/names" <<'PY' || { cat "$work/stderr" >&2; x11_fail "pyatspi could not read the editor"; }
import sys, time, pyatspi

def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        name, role = node.name, node.getRoleName()
    except Exception:
        return
    if name:
        print("%s\t%s" % (role, name))
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, depth + 1)

deadline = time.time() + 30
while time.time() < deadline:
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    editor = [a for a in apps if a is not None and a.name == "glimmerdraw"]
    if editor and editor[0].childCount:
        walk(editor[0])
        sys.exit(0)
    time.sleep(0.5)
print("no application named glimmerdraw on the accessibility bus", file=sys.stderr)
sys.exit(1)
PY
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
}

# expect ROLE NAME: the tree read last has an object of that role and name.
expect() {
    grep -qxF "$1	$2" "$work/names" || { sort -u "$work/names" >&2; x11_fail "no $1 named \"$2\" ($label)"; }
}

label=English
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 read_names
for menu in File Edit View Tools Help; do expect "menu item" "$menu"; done
for tool in Pencil Eraser Fill Dropper Line Rectangle Ellipse Select Hotspot; do expect "check box" "$tool"; done
expect "canvas" "Canvas"
expect "push button" "Red"

label=German
LANGUAGE=de LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 read_names
for menu in Datei Bearbeiten Ansicht Werkzeuge Hilfe; do expect "menu item" "$menu"; done
for tool in Stift Radierer Füllen Pipette Linie Rechteck Ellipse Auswählen Hotspot; do expect "check box" "$tool"; done
expect "canvas" "Zeichenfläche"
expect "push button" "Rot"
echo "x11 AT-SPI: ok"
