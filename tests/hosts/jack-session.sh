# Sourced by the real-host checks: a scratch folder, a private JACK server
# with the dummy driver (no sound card needed, nothing shared with other
# servers), and the clean-up of everything the check started, however it ends.

work="$(mktemp -d)"
started=()

cleanup() {
    local i pid
    # Newest first, so the JACK server goes last; each may take a moment to
    # go (a server that is killed outright leaves its registration behind,
    # and JACK admits only a few servers at a time).
    for (( i = ${#started[@]} - 1; i >= 0; i-- )); do
        pid="${started[i]}"
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 30 "$log"; }
    done
    exit 1
}

# Runs a command in the background, remembered for the clean-up.
launch() {
    local log="$1"
    shift
    "$@" > "$work/$log" 2>&1 3>&- &
    started+=($!)
}

start_jack() {
    export JACK_DEFAULT_SERVER="vesk-check-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    launch jackd.log jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256
    timeout 10 jack_wait -w > /dev/null 2>&1 || fail "the JACK server did not start"
}

# Prints jack_lsp's answer for arguments "$@". A client can fail to open
# while a loaded server is busy with its xruns, so it asks again, for up to
# five seconds, before it gives up with nothing.
list_ports() {
    local i out
    for i in $(seq 50); do
        if out="$(jack_lsp "$@" 2>/dev/null)"; then
            printf '%s\n' "$out"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits until a port whose name starts with $1 exists.
wait_for_port() {
    local i
    for i in $(seq 100); do
        list_ports | grep -q "^$1" && return 0
        sleep 0.1
    done
    fail "no JACK port $1 appeared"
}

# Waits up to 30 seconds for a visible window titled exactly $1 and prints
# its id; fails early when process $2 dies first. Polls rather than using
# xdotool's --sync, which gives up with BadWindow when a window it is looking
# at goes away mid-search (programs open and close short-lived windows while
# they start).
wait_for_window() {
    local i id
    for i in $(seq 300); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)" || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        alive "$2" || return 1
        sleep 0.1
    done
    return 1
}

# The largest absolute sample of a recording, 0..1.
peak_of() {
    sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { a = $3 } /^Minimum amplitude/ { b = -$3 } END { print (a > b ? a : b) }'
}

# Whether a started process is still running (a child that died stays a
# zombie until waited for).
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    [[ "$state" != Z* ]]
}

# Waits up to $2 seconds for process $1 to end and returns its exit status;
# one that does not end by then is killed and counts as a failure.
finish() {
    local status=0
    ( sleep "$2"; kill -9 "$1" 2>/dev/null ) 3>&- &
    local watchdog=$!
    wait "$1" || status=$?
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    return "$status"
}
