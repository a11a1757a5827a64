# Helpers for scripts that run the real window: a private Xvfb, keys held
# with xdotool. Sourced by bash scripts (the window tests, bench/pacing.sh,
# docs/make_screenshot.sh); they exit 77 (skipped) when a tool is missing.
# On exit the Xvfb, the program in EDITOR_PID and the folder SCRATCH go.

require_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (script/bootstrap installs it)"
            exit 77
        fi
    done
}

# Starts Xvfb (1280x1024 unless a size is given) on a free display and
# exports DISPLAY.
start_xvfb() {
    local fd_file
    fd_file="$(mktemp)"
    Xvfb -displayfd 1 -screen 0 "${1:-1280x1024}x24" -nolisten tcp >"$fd_file" 2>/dev/null &
    XVFB_PID=$!
    # A busy machine can take many seconds to start it.
    for _ in $(seq 1 1200); do
        [ -s "$fd_file" ] && break
        sleep 0.05
    done
    [ -s "$fd_file" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    trap 'kill ${EDITOR_PID:-} $XVFB_PID 2>/dev/null; [ -n "${SCRATCH:-}" ] && rm -rf "$SCRATCH"' EXIT
}

# Polls COMMAND... every 50 ms until it succeeds or SECONDS pass; the
# deadline is generous because a busy machine or a sanitizer build can be
# many times slower than usual. Returns 1 on timeout.
wait_until() {
    local seconds="$1" deadline
    shift
    deadline=$(($(date +%s%N) + seconds * 1000000000))
    until "$@"; do
        [ "$(date +%s%N)" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# Succeeds when a window with the caption is mapped, viewable and holds the
# keyboard focus; keys sent before that may go nowhere. Sets READY_WINDOW.
window_ready() {
    local id
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)" || return 1
    [ -n "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] || return 1
    READY_WINDOW="$id"
}

# Waits until the window with the caption is ready for keys; prints its id.
wait_for_window() {
    wait_until "${2:-60}" window_ready "$1" || return 1
    echo "$READY_WINDOW"
}

# Saves a screenshot of the whole screen to FILE.
screenshot() { import -window root "$1" 2>/dev/null; }

# The colour (#RRGGBB) of pixel X Y of a screenshot FILE.
colour_in() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }

# Holds keys down for the given seconds: hold_key SECONDS KEY... For scripts
# that only show the program (screenshots, benchmarks); tests wait for what
# a key did instead.
hold_key() {
    local seconds="$1"
    shift
    xdotool keydown "$@"
    sleep "$seconds"
    xdotool keyup "$@"
    sleep 0.15
}

# Keys are read once a frame, and a tap that no frame saw did nothing (the
# sanitizer build on a loaded machine draws slowly): KEY is tapped, 30 ms,
# until the command succeeds, each tap given SECONDS to show.
tap_until() {
    local seconds="$1" key="$2"
    shift 2
    for _ in 1 2 3 4 5 6; do
        xdotool keydown "$key"; sleep 0.03; xdotool keyup "$key"
        wait_until "$seconds" "$@" && return 0
    done
    return 1
}

# Waits up to SECONDS for PID (a child of this shell) to end and sets
# EXIT_CODE to its exit code, or to "running". Call it without $(...).
wait_exit() {
    local pid="$1" seconds="$2" waited=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$waited" -ge $((seconds * 20)) ]; then
            EXIT_CODE=running
            return
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    wait "$pid"
    EXIT_CODE=$?
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
