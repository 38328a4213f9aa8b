# Sourced by the end-to-end scripts that take screenshots of the pet window (pet_trails.sh,
# pet_fringes.sh): their end, which stops the program, the terminal ($terminal) and the compositing
# manager ($compositor) they started, and keeps the screenshots ($tmp/shots) of a failed run;
# fail, which prints the program's last lines of standard error; shows; and the helpers of
# program_wait.sh and pet_bench_lib.sh. The caller sets tmp, and pid, terminal and compositor when
# it starts them, and defines shot and closest.
cleanup() {
    [ -n "${terminal:-}" ] && kill "$terminal" 2>/dev/null
    stop_program
    [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null
    if [ -n "${failed:-}" ]; then
        echo "the screenshots are kept in $tmp/shots"
    else
        rm -rf "$tmp"
    fi
}
trap cleanup EXIT
fail() {
    failed=1
    echo "FAIL: $*"
    echo "--- standard error (last lines)"
    tail -n 30 "$tmp/err" 2>/dev/null
    exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/program_wait.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../../tools/bench/pet_bench_lib.sh"
# shows CLIP_PREFIX...: the window shows a picture of a clip (of the folder $clips) whose name
# starts with one of them, and nothing else: a screenshot (shot) that matches one of their pictures
# but for at most $limit pixels (closest). The last screenshot and what it showed stay in
# shots/last.png and $last.
last=
shows() {
    shot "$tmp/shots/last.png" || return 1
    local best count prefix movies=()
    for prefix in "$@"; do movies+=("$clips/$prefix"*.mov); done
    read -r _ best count _ < <(closest "${movies[@]}" -- "$tmp/shots/last.png") || return 1
    last="closest $best, $count pixels matching no picture of those clips"
    [ "$count" -le $limit ]
}
