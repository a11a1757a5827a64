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
    for _ in $(seq 1 100); do
        [ -s "$fd_file" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    trap 'kill ${EDITOR_PID:-} $XVFB_PID 2>/dev/null; [ -n "${SCRATCH:-}" ] && rm -rf "$SCRATCH"' EXIT
}

# Waits until a window with the caption exists; prints its id.
wait_for_window() {
    for _ in $(seq 1 100); do
        if id="$(xdotool search --name "$1" 2>/dev/null | head -n1)" && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Holds keys down for the given seconds: hold_key SECONDS KEY...
hold_key() {
    local seconds="$1"
    shift
    xdotool keydown "$@"
    sleep "$seconds"
    xdotool keyup "$@"
    sleep 0.15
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
