#!/usr/bin/env bash
# One entry point for a newcomer and for CI.
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build (plain and sanitized), run every test
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_deps() {
    local wanted missing=()
    wanted=$(grep -v -e '^#' -e '^$' scripts/packages.txt)
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    # Debian's own nodejs ships npm separately; other nodejs builds bundle it.
    command -v npm >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
    if [ -f ui/package-lock.json ]; then
        (cd ui && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

# The browser driver of the page tests needs Node.js 20 or later and Debian 12 ships 18, so the tests
# run on a Node.js binary pinned in tools/test-node's lock file (the npm registry carries it as a
# package); the program and its build use the system's.
use_test_node() {
    (cd tools/test-node && npm ci --no-audit --no-fund --loglevel=error)
    # npm links no command named "node" into .bin on every version: take the package's own folder.
    local bin
    bin=$(echo "$root"/tools/test-node/node_modules/node-linux-*/bin)
    [ -x "$bin/node" ] || { echo "no Node.js for the page tests in tools/test-node" >&2; exit 1; }
    export PATH="$bin:$PATH"
    echo "page tests run on Node.js $(node --version)"
}

build() { # build-dir [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
run)
    install_deps
    build build
    if [ -x build/src/pondrik ]; then
        if [ -d build/resources/browser-extension ]; then
            echo "For the browser tab's address: in Chromium, Chrome, Brave, Edge or Vivaldi open the"
            echo "extensions page, switch on Developer mode, choose Load unpacked and pick"
            echo "  $PWD/build/resources/browser-extension"
        fi
        exec build/src/pondrik
    fi
    echo "The core library is built; the desktop program is not part of this tree yet."
    ;;
test)
    install_deps
    use_test_node
    build build -DPONDRIK_WERROR=ON
    ctest --test-dir build --output-on-failure -j "$jobs" -LE e2e
    # Tests on a real X display start Xvfb, a window manager and WebKit each: two at a time keeps
    # them clear of their timeouts on a small or busy machine.
    ctest --test-dir build --output-on-failure -j 2 -L e2e --repeat until-pass:2
    # Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
    build build-asan -DPONDRIK_WERROR=ON -DPONDRIK_SANITIZE=ON -DPONDRIK_WITH_GUI=OFF
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit
    # The fuzz targets, about 20 s each under the same sanitizers; clang builds them.
    FUZZ_JOBS="$jobs" bash tools/fuzz.sh 20
    if [ -f ui/package.json ]; then
        (cd ui && npm test)
    fi
    ;;
*)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
