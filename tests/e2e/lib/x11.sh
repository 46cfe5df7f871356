# Shared set-up of the scripts that drive the real editor in a real X server. Source it with
#   . "$src/tests/e2e/lib/x11.sh"; x11_enter
# after the script has set "build", "src" and "work".

# Gives the calling script an X server of its own and the editor a private home.
#
# The server is Xvfb on a display number of our choosing, taken at random and retried while
# another server holds it: Xvfb takes the number's lock file before it opens any socket and
# ends at once when the lock is held, and -displayfd tells when it accepts connections. Two
# ways of leaving the choice to others failed when scripts ran side by side: xvfb-run -a
# (which looks for lock files itself first) handed one editor in 48 a display it could not
# connect to, and Xvfb's own -displayfd numbering takes no locks at all ("server already
# running", and again an editor that could not connect, 1 in 60). -noreset keeps the server
# from resetting itself whenever its last client leaves (every xdotool call is one), which is
# no moment to start an editor in.
#
# It sets the EXIT trap: on exit the commands given to x11_on_exit run, the server stops and
# "$work" is removed.
#
# The editor's settings go there too, with the white background the scripts that look for
# white on the canvas were written for (the transparency script takes the checkerboard).
#
# The screen is 1600 x 1200 unless the script sets x11_screen first ("1280x800x24").
x11_enter() {
    export XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/config" LOCALAPPDATA="$work/local" HOME="$work"
    mkdir -p "$XDG_CONFIG_HOME/Glimmerdraw"
    printf '[view]\nbackground=#ffffff\n' >"$XDG_CONFIG_HOME/Glimmerdraw/Glimmerdraw.conf"
    unset QT_QPA_PLATFORM GLIMMERDRAW_QT_MESSAGES
    x11_exit_commands=()
    trap x11_exit EXIT
    local server_dir="$work/x11-server" attempt number i
    mkdir -p "$server_dir"
    for ((attempt = 0; attempt < 20; attempt++)); do
        number=$((200 + RANDOM % 800))
        : >"$server_dir/display"
        Xvfb ":$number" -displayfd 3 -screen 0 "${x11_screen:-1600x1200x24}" -nolisten tcp -noreset \
            3>"$server_dir/display" >"$server_dir/log" 2>&1 &
        x11_server=$!
        for ((i = 0; i < 200; i++)); do
            if [ -s "$server_dir/display" ]; then
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$x11_server" 2>/dev/null || break  # the number is taken: another one
            sleep 0.05
        done
        kill "$x11_server" 2>/dev/null || true
        wait "$x11_server" 2>/dev/null || true
        x11_server=
    done
    echo "Xvfb did not start:"
    cat "$server_dir/log"
    exit 1
}

# x11_window_manager: starts openbox on the server, with its default settings, and waits until
# it manages windows (it names itself on the root window then); it ends with the script. Alt+drag
# moves windows there, as on many desktops.
x11_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    x11_wm=$!
    x11_on_exit 'kill "$x11_wm" 2>/dev/null; wait "$x11_wm" 2>/dev/null'
    local i
    for ((i = 0; i < 100; i++)); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
        kill -0 "$x11_wm" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start:"
    cat "$work/openbox.log"
    return 1
}

# x11_on_exit COMMAND: runs COMMAND (with eval) when the script ends, before the server stops.
x11_on_exit() {
    x11_exit_commands+=("$1")
}

x11_exit() {
    local command
    for command in "${x11_exit_commands[@]}"; do eval "$command" || true; done
    if [ -n "${x11_server:-}" ]; then
        kill "$x11_server" 2>/dev/null || true
        wait "$x11_server" 2>/dev/null || true
    fi
    rm -rf "$work"
}

# x11_start_editor STDOUT_FILE STDERR_FILE [ARGUMENT...]: starts "$build/glimmerdraw" with the
# arguments, its output into the two files, and waits up to 90 s for its window. Sets `app` to
# its process id. On failure prints what the editor said and returns 1.
# An editor that could not reach the X server at all (Qt: "no Qt platform plugin could be
# initialized") is started again, up to three times: once in a whole test run, the second
# editor of a script failed so on the server that its first editor had used, a fault of the
# test machine rather than of the editor.
x11_start_editor() {
    local out="$1" err="$2" attempt deadline
    shift 2
    for ((attempt = 1; attempt <= 3; attempt++)); do
        "$build/glimmerdraw" "$@" >"$out" 2>"$err" &
        app=$!
        deadline=$((SECONDS + 90))
        while ((SECONDS < deadline)); do
            if [ -n "$(xdotool search --onlyvisible --name 'Glimmerdraw v6\.2$' 2>/dev/null | head -n 1)" ]; then
                return 0
            fi
            kill -0 "$app" 2>/dev/null || break
            sleep 0.2
        done
        if kill -0 "$app" 2>/dev/null; then
            kill "$app" 2>/dev/null || true
            x11_find_window 'Glimmerdraw v6\.2$' 0 >/dev/null || true  # lists the visible windows
            break
        fi
        wait "$app" 2>/dev/null || true
        grep -q "no Qt platform plugin could be initialized" "$err" || break
        echo "the editor could not reach the X server (attempt $attempt)" >&2
    done
    echo "no window titled Glimmerdraw v6.2 for: glimmerdraw $*; the editor said:" >&2
    cat "$err" >&2
    return 1
}

# x11_find_window TITLE_REGEX [SECONDS]: prints the id of a visible window with that title,
# waiting up to SECONDS (default 90, room for a sanitizer build on a busy machine); returns 1
# when none appears, after listing on standard error the windows that are there.
# xdotool walks the whole window tree, and a window that closes during the walk (a menu, a
# tooltip, a native window being recreated) makes Xlib end xdotool with BadWindow; such a
# walk is simply repeated.
x11_find_window() {
    local title="$1" deadline=$((SECONDS + ${2:-90})) found w
    while ((SECONDS < deadline)); do
        found="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)" || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.2
    done
    {
        echo "no visible window titled $title; the visible windows:"
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\""
        done
    } >&2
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

# x11_canvas_to_corner: the editor fits a frame to the canvas when it first shows it; this
# shows the 256 frame at scale 8 from its top-left corner instead, as the scripts that click
# image pixels by their grid want it: Control+1 (one image pixel a screen pixel), three wheel
# steps in over the canvas (2, 4, 8), then middle-button drags to the frame's corner.
x11_canvas_to_corner() {
    x11_window_geometry 'Glimmerdraw v6\.2$' || return 1
    local cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 3)) i
    xdotool mousemove --sync "$cx" "$cy" key ctrl+1
    sleep 0.3
    for i in 1 2 3; do
        xdotool click 4
        sleep 0.3
    done
    for i in 1 2 3 4; do
        xdotool mousemove --sync $((cx - 150)) $((cy - 100)) mousedown 2 mousemove --sync $((cx + 250)) $((cy + 200)) mouseup 2
        sleep 0.2
    done
    sleep 0.5
}

# x11_screen_colour X Y: prints the colour of the screen at (X, Y) as #RRGGBB.
x11_screen_colour() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' || true
}

# x11_time_start X Y COLOUR [ARGUMENT...]: starts "$build/glimmerdraw" with the arguments and
# watches the screen at (X, Y), a point of the canvas. Sets `shown` to the seconds from the
# start until the point is first white or COLOUR (the window's content painted: a window that
# is mapped but not yet painted does not count) and `first` to that colour; with arguments,
# `pictured` to the seconds until it is COLOUR. Gives up after 120 s. Leaves the editor
# running as `app`.
x11_time_start() {
    local x="$1" y="$2" colour="$3" start now_s colour_now
    shift 3
    start=$(date +%s.%N)
    "$build/glimmerdraw" "$@" >"$work/stdout" 2>"$work/stderr" &
    app=$!
    shown= first= pictured=
    while :; do
        colour_now=$(x11_screen_colour "$x" "$y")
        now_s=$(date +%s.%N)
        if [ -z "$shown" ] && { [ "$colour_now" = "#FFFFFF" ] || [ "$colour_now" = "$colour" ]; }; then
            shown=$(awk -v a="$start" -v b="$now_s" 'BEGIN { printf "%.2f", b - a }')
            first=$colour_now
            [ $# -gt 0 ] || return 0
        fi
        if [ "$colour_now" = "$colour" ]; then
            pictured=$(awk -v a="$start" -v b="$now_s" 'BEGIN { printf "%.2f", b - a }')
            return 0
        fi
        kill -0 "$app" 2>/dev/null || return 1
        (($(date +%s) - ${start%.*} < 120)) || return 1
    done
}

# x11_fail MESSAGE: ends the script with MESSAGE and what the editor said on standard error
# (the file "$work/stderr" that x11_start_editor was given, when there is one).
x11_fail() {
    echo "FAIL: $*" >&2
    [ ! -s "${work:-}/stderr" ] || { echo "the editor said:" >&2; cat "$work/stderr" >&2; }
    exit 1
}
