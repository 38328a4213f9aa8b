#!/usr/bin/env bash
# process_gl.sh PONDRIK: the program's own process maps no GL driver, while its web process loads
# one and draws the pet: the switch that keeps GL out of the program reaches no web process, and
# neither process finds it in its environment.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
tmp=$(mktemp -d)
pid=
cleanup() {
    stop_program
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"; tail -n 30 "$tmp/err" 2>/dev/null
    exit 1
}
source "$(dirname "$0")/program_wait.sh"

# The libraries that make up a GL driver (the dispatchers libGL, libEGL and libGLX that WebKit
# links are no driver): the vendor libraries, the DRI driver and the compiler library it links.
driver='lib(EGL|GLX)_[a-z]+\.so|_dri\.so|libgallium|libLLVM'
drivers_of() { grep -oE "[^ /]*($driver)[^ /]*$" "/proc/$1/maps" 2>/dev/null | sort -u | tr '\n' ' '; }
switch_in_environment() { tr '\0' '\n' <"/proc/$1/environ" | grep -E '^(GDK_GL|__EGL_VENDOR_LIBRARY_FILENAMES)='; }
web_process() {
    local p
    for p in $(tree_pids "$pid"); do
        [ "$(cat /proc/"$p"/comm 2>/dev/null)" = WebKitWebProces ] && echo "$p" && return 0
    done
    return 1
}
pet_drawn() {
    local colours
    colours=$(import -window "$id" png:- 2>/dev/null | identify -format %k - 2>/dev/null) || return 1
    [ "${colours:-0}" -gt 32 ]
}

returning_data "$tmp/data"
mkdir -m 700 "$tmp/runtime"
XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
id=$(wait_for 60 find_pet) || fail "the pet window did not appear"
wait_for 60 pet_drawn || fail "the web process drew no pet on the window"
web=$(web_process) || fail "no web process runs"

[ -z "$(drivers_of "$pid")" ] || fail "the program maps a GL driver: $(drivers_of "$pid")"
[ -n "$(drivers_of "$web")" ] || fail "the web process draws without its GL driver"
for p in "$pid" "$web"; do
    if found=$(switch_in_environment "$p"); then
        fail "process $p ($(cat /proc/"$p"/comm)) has the switch in its environment: $found"
    fi
done
echo "program maps no GL driver; web process draws with $(drivers_of "$web")"
