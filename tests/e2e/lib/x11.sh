# Shared set-up of the scripts that drive the real editor in a real X server. Source it with
#   . "$src/tests/e2e/lib/x11.sh"; x11_enter "$0" "$@"
# after the script has set "build", "src" and "work".

# Re-runs the calling script under its own Xvfb (once), then gives the editor a private home
# and the real X display.
x11_enter() {
    if [ -z "${GLIMMER_IN_XVFB:-}" ]; then
        export GLIMMER_IN_XVFB=1
        rm -rf "$work"  # the run under Xvfb makes its own
        exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$@"
    fi
    export XDG_DATA_HOME="$work/xdg" LOCALAPPDATA="$work/local" HOME="$work"
    unset QT_QPA_PLATFORM GLIMMERDRAW_QT_MESSAGES
}

# x11_find_window TITLE_REGEX [SECONDS]: prints the id of a visible window with that title,
# waiting up to SECONDS (default 30); returns 1 when none appears.
# xdotool walks the whole window tree, and a window that closes during the walk (a menu, a
# tooltip, a native window being recreated) makes Xlib end xdotool with BadWindow; such a
# walk is simply repeated.
x11_find_window() {
    local title="$1" seconds="${2:-30}" found i
    for ((i = 0; i < seconds * 5; i++)); do
        found="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)" || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# x11_window_gone TITLE_REGEX: succeeds when no visible window has that title. A walk that
# ends with BadWindow prints nothing either, so three walks in a row must find nothing.
x11_window_gone() {
    local i
    for i in 1 2 3; do
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] || return 1
        sleep 0.1
    done
    return 0
}

# x11_window_geometry TITLE_REGEX: sets X, Y, WIDTH and HEIGHT for the visible window with
# that title. The window found earlier may have been replaced since (the toolkit can
# recreate its native window), so the one that answers now is asked.
x11_window_geometry() {
    local w geometry i
    for ((i = 0; i < 20; i++)); do
        for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            if geometry="$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"; then
                eval "$geometry"
                return 0
            fi
        done
        sleep 0.2
    done
    echo "the window titled $1 went away"
    return 1
}
