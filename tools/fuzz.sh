#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs each
# for a while, several at once.
#   tools/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 20); TARGETs are the names under fuzz/ (default: all of them).
# FUZZ_JOBS targets run at once (default 4); FUZZ_BUILD_DIR is the build folder (default
# build-fuzz). Each target starts from its committed seeds (fuzz/corpus/NAME) and grows a working
# corpus under the build folder; what a target finds goes to BUILD/findings/NAME/. Prints each
# target's executions and exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
shift || true
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD_DIR:-build-fuzz}

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPONDRIK_WERROR=ON -DPONDRIK_SANITIZE=ON -DPONDRIK_FUZZ=ON \
    -DPONDRIK_WITH_GUI=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

run_one() { # name
    local name=$1 work="$root/$build/fuzz-work/$1" findings="$root/$build/findings/$1"
    mkdir -p "$work/corpus" "$findings"
    if [ -d "$root/fuzz/corpus/$name" ]; then
        cp -n "$root/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null || true
    fi
    local status=0
    (cd "$work" && ASAN_OPTIONS=detect_leaks=1 \
        "$root/$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" corpus >"$work/log" 2>&1) || status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' || echo "?")
    if [ "$status" = 0 ]; then
        echo "fuzz_$name: $runs executions in ${seconds}s, nothing found"
    else
        echo "fuzz_$name: FOUND something after $runs executions (exit $status); input in $findings/"
        grep -E -m 20 'fuzz check failed|ERROR|SUMMARY|runtime error|^#0|^    #[0-4] ' "$work/log" || tail -20 "$work/log"
    fi
    return "$status"
}
export -f run_one
export root build seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
