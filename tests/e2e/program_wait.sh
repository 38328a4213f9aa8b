# Sourced by the end-to-end scripts: waiting for the program (its process id in $pid) and
# finding its pet window. The caller defines fail.
# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after
# SECONDS or when the program has ended.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
}
# The pet window's id, once it is mapped: the visible 300 x 300 window of that name (the tray's
# fallback icon window bears the name too).
find_pet() {
    local candidate geometry
    for candidate in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null) || continue
        if [[ $geometry == *WIDTH=300*HEIGHT=300* ]]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
