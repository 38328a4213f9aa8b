# Sourced by the pet benchmarks (idle_cpu_bench.sh, memory_bench.sh, startup_bench.sh): a private
# display, data folders for a fresh start and a returning user, the program's process tree, its CPU
# time and memory, other WebKit processes on the machine, the machine's load and the program's windows.

# on_private_display SCRIPT ARGS...: runs the benchmark again on a private X display and session
# bus, unless it runs there already. Then sets `tmp` (a folder removed at the end, holding a private
# runtime folder) and `pid` (the program that the benchmark runs, ended at the end, as are the
# processes in `side_pids`).
on_private_display() {
    if [ -z "${PONDRIK_BENCH_DISPLAY:-}" ]; then
        export PONDRIK_BENCH_DISPLAY=1
        exec dbus-run-session -- "$root/tests/support/with-xvfb.sh" "$@"
    fi
    tmp=$(mktemp -d)
    pid=
    trap 'for p in $pid ${side_pids:-}; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$tmp"' EXIT
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR="$tmp/runtime"
}

# fresh_data DIR: a data folder of a first start, with the language-model link turned off.
fresh_data() {
    rm -rf "$1"
    mkdir -p "$1/com.brightfen.pondrik"
    chmod 700 "$1/com.brightfen.pondrik"
    printf '{"llm_enabled": false}' >"$1/com.brightfen.pondrik/config.json"
}

# returning_data DIR [KEY VALUE]...: a fresh data folder whose pages' local storage says that
# onboarding was completed with the alligator, and holds the further KEY VALUE pairs given.
# WebKitGTK keeps an origin's local storage in webview/localstorage/SCHEME_HOST_PORT.localstorage,
# an SQLite file of UTF-16 values.
returning_data() {
    fresh_data "$1"
    python3 - "$1/com.brightfen.pondrik/webview/localstorage" "${@:2}" <<'EOF'
import os, sqlite3, sys
os.makedirs(sys.argv[1], mode=0o700)
db = sqlite3.connect(os.path.join(sys.argv[1], "pondrik_localhost_0.localstorage"))
db.execute("CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)")
pairs = [("pondrik-animal", "alligator"), ("pondrik-onboarding-completed", "true")]
pairs += list(zip(sys.argv[2::2], sys.argv[3::2]))
for key, value in pairs:
    db.execute("INSERT INTO ItemTable VALUES (?, ?)", (key, value.encode("utf-16-le")))
db.commit()
EOF
}

# tree_pids PID: PID and every process below it (WebKit's web and network processes).
tree_pids() {
    local pids=$1 frontier=$1 next p c
    while [ -n "$frontier" ]; do
        next=""
        for p in $frontier; do
            for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do next="$next $c"; done
        done
        pids="$pids $next"
        frontier=$next
    done
    echo $pids
}

# cpu_ticks PIDS...: user + system CPU time of the processes, in clock ticks.
cpu_ticks() {
    local total=0 p line fields
    for p in "$@"; do
        line=$(cat /proc/"$p"/stat 2>/dev/null) || continue
        # The fields after the command's name, which may hold spaces: utime and stime are 12 and 13.
        read -ra fields <<<"${line##*) }"
        total=$((total + fields[11] + fields[12]))
    done
    echo "$total"
}

# cpu_percent SECONDS PIDS...: the processes' CPU time over SECONDS, in % of one core, with one
# decimal; also prints each process's share to standard error.
cpu_percent() {
    local secs=$1 hz p
    shift
    hz=$(getconf CLK_TCK)
    declare -A before
    for p in "$@"; do before[$p]=$(cpu_ticks "$p"); done
    sleep "$secs"
    local total=0 ticks
    for p in "$@"; do
        ticks=$(($(cpu_ticks "$p") - ${before[$p]}))
        total=$((total + ticks))
        awk -v n="$(cat /proc/"$p"/comm 2>/dev/null)" -v t="$ticks" -v hz="$hz" -v s="$secs" \
            'BEGIN {printf "    %-22s %6.2f %%\n", n, 100 * t / hz / s}' >&2
    done
    awk -v t="$total" -v hz="$hz" -v s="$secs" 'BEGIN {printf "%.2f", 100 * t / hz / s}'
}

# memory_report PIDS...: for each process and in total, in MB: its proportional set size (PSS,
# its share of every page it maps) and its anonymous memory (`Anonymous:` of smaps_rollup: the
# pages that are its own, whatever else runs on the machine).
memory_report() {
    local pss=0 anon=0 p fields
    printf '    %-22s %10s %10s\n' process "PSS" anonymous
    for p in "$@"; do
        [ -r /proc/"$p"/smaps_rollup ] || continue
        read -ra fields < <(awk '/^Pss:/ {p = $2} /^Anonymous:/ {a = $2} END {print p, a}' /proc/"$p"/smaps_rollup)
        pss=$((pss + fields[0]))
        anon=$((anon + fields[1]))
        awk -v n="$(cat /proc/"$p"/comm)" -v p="${fields[0]}" -v a="${fields[1]}" \
            'BEGIN {printf "    %-22s %7.1f MB %7.1f MB\n", n, p / 1024, a / 1024}'
    done
    awk -v p="$pss" -v a="$anon" 'BEGIN {printf "    %-22s %7.1f MB %7.1f MB\n", "total", p / 1024, a / 1024}'
}

# foreign_webkit PIDS...: WebKit processes on the machine that are none of PIDS.
foreign_webkit() {
    local ours=" $* " p comm
    for p in $(pgrep -f 'WebKit(Web|Network|GPU)Process' 2>/dev/null); do
        [[ $ours == *" $p "* ]] && continue
        comm=$(cat /proc/"$p"/comm 2>/dev/null) || continue
        echo "$p $comm"
    done
}

# machine_load: the load averages and the number of cores.
machine_load() {
    echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}

# pet_window: the id of the viewable 300 x 300 window named "Pondrik", if mapped.
pet_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        if [[ $(xdotool getwindowgeometry --shell "$w" 2>/dev/null) == *WIDTH=300*HEIGHT=300* ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# preferences_window: the id of the viewable Preferences window (named "Pondrik", 760 wide).
preferences_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        if [[ $(xdotool getwindowgeometry --shell "$w" 2>/dev/null) == *WIDTH=760* ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
