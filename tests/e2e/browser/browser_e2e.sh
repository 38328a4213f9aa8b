#!/usr/bin/env bash
# browser_e2e.sh PROBE SERVER_JS: the program (PROBE, whose pet page notes the pet's states and
# classify-site offers in goal_state.json) and Debian's Chromium with the browser extension loaded,
# on the current X display (run it through tests/support/with-xvfb.sh). Well-known hosts are mapped
# to a local HTTPS server; the front tab's address must reach the day file and decide the state.
set -uo pipefail
probe=$1
server_js=$2
extension="$(dirname "$probe")/resources/browser-extension"
[ -d "$extension" ] || extension="$(dirname "$probe")/../resources/browser-extension"
tmp=$(mktemp -d)
pid= browser= server=
cleanup() {
    [ -n "$browser" ] && kill "$browser" 2>/dev/null && wait "$browser" 2>/dev/null
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program's standard error (last lines)"; tail -n 20 "$tmp/err"
    echo "--- browser's standard error (last lines)"; grep -v 'dbus\|DBus' "$tmp/browser-err" | tail -n 20
    echo "--- day file (last lines)"; tail -n 5 "$data"/sessions/*.jsonl 2>/dev/null | cut -c 1-400
    exit 1
}
source "$(dirname "$0")/../program/program_wait.sh"
has_record() { cat "$data"/sessions/*.jsonl 2>/dev/null | grep -Eq "$1"; }
page_got() { grep -q "\"$1\"" "$data/goal_state.json" 2>/dev/null; }

# Private folders: the program's data, runtime and configuration folders. A new user: Chromium
# has never run, so neither its profile nor the configuration folder exists; the program, started
# first, registers its host for the installed browser before that first run.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/com.brightfen.pondrik"
mkdir -p "$data"
printf '{"llm_enabled": false}' >"$data/config.json"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
    -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null || fail "no test certificate"
coproc SERVER { exec node "$server_js" "$tmp/key.pem" "$tmp/cert.pem"; }
server=$SERVER_PID
read -r -t 20 -u "${SERVER[0]}" port || fail "the test server did not start"

"$probe" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 60 page_got ready || fail "the probe page did not start"
manifest="$XDG_CONFIG_HOME/chromium/NativeMessagingHosts/com.brightfen.pondrik.json"
wait_for 10 test -f "$manifest" || fail "no host manifest for Chromium"
grep -q '"chrome-extension://lhfejnhhnoomilcpgihijjobbgbeeehe/"' "$manifest" || fail "manifest: $(cat "$manifest")"
host=$(sed -n 's/.*"path": "\(.*\)",/\1/p' "$manifest")
[ -x "$host" ] || fail "the manifest names no host program: $host"
wait_for 10 page_got automation:needed || fail "browser access was not reported as needed at first"

rules="MAP www.youtube.com 127.0.0.1:$port, MAP github.com 127.0.0.1:$port, MAP unknown-site.test 127.0.0.1:$port, MAP other-site.test 127.0.0.1:$port"
# open URL: the address in a new tab of the running browser (the first call starts it, and its
# process is the browser's).
open() {
    chromium --no-sandbox --user-data-dir="$XDG_CONFIG_HOME/chromium" --no-first-run \
        --no-default-browser-check --disable-gpu --password-store=basic \
        --ignore-certificate-errors --host-resolver-rules="$rules" \
        --load-extension="$extension" "$1" >>"$tmp/browser-err" 2>&1 &
    [ -n "$browser" ] || browser=$!
}
open "https://www.youtube.com/watch?v=e2e"

# The built-in site lists place the address's site (YouTube is social); the title alone would not.
wait_for 60 has_record '"state":"social",[^}]*"browser_url":"https://www\.youtube\.com/watch\?v=e2e"' ||
    fail "no social record with the YouTube address"
# The extension's reports turn browser access granted, without a restart of the program.
wait_for 15 page_got automation:granted || fail "browser access did not turn granted"

# A code-hosting page in a new tab: coding. The probe page then adds the rule "github.com" ->
# entertainment through set_config, and the next sample follows it.
open "https://github.com/pondrik/pet"
wait_for 30 has_record '"state":"coding",[^}]*"browser_url":"https://github\.com/pondrik/pet"' ||
    fail "no coding record with the code-hosting address"
wait_for 15 page_got rule-set || fail "the probe page did not add its site rule"
wait_for 15 has_record '"state":"entertainment",[^}]*"browser_url":"https://github\.com/pondrik/pet"' ||
    fail "the site rule did not change the next sample"

# A site no rule and no list knows, in front for 90 passes of about 2 s: the classify-site offer.
open "https://unknown-site.test/"
unknown_from=$SECONDS
wait_for 30 has_record '"state":"browsing",[^}]*"browser_url":"https://unknown-site\.test/"' ||
    fail "no browsing record with the unknown site's address"
wait_for 240 page_got "classify:unknown-site.test" || fail "no classify-site offer: $(cat "$data/goal_state.json")"
echo "offered after $((SECONDS - unknown_from)) s on the unknown site"

# A record is written when the state changes: each page below changes it. A new tab is the new-tab
# address, never its title; its record comes when the state held over from the page before (15 s)
# gives way.
open "https://www.youtube.com/watch?v=again"
wait_for 30 has_record '"state":"social",[^}]*"browser_url":"https://www\.youtube\.com/watch\?v=again"' ||
    fail "no social record on coming back to YouTube"
open "chrome://newtab/"
wait_for 40 has_record '"browser_url":"chrome://newtab/"' || fail "no record with the new-tab address"

# A page whose address grows past 8 KiB and whose title reads as a code-hosting address: its own
# address, cut.
open "https://other-site.test/long"
wait_for 30 has_record '"browser_url":"https://other-site\.test/long\?x{8000,}"' ||
    fail "no browsing record with the long address"

# The long page's state depends on whether its code-hosting title was read yet; a social page between
# it and the next one makes sure the next one changes the state, and so writes its record.
open "https://www.youtube.com/watch?v=third"
wait_for 30 has_record '"state":"social",[^}]*"browser_url":"https://www\.youtube\.com/watch\?v=third"' ||
    fail "no social record on the third YouTube page"

# A title cut by the extension inside an emoji: the tab still has its address.
open "https://other-site.test/emoji"
wait_for 30 has_record '"browser_url":"https://other-site\.test/emoji"' || fail "no record with the emoji page's address"
has_record '"browser_url":"(New Tab|https://github\.com/attacker)' && fail "a title was recorded as an address"
grep -q 'refused a message' "$tmp/browser-err" && fail "the host refused a report"

echo "browser e2e: all checks passed in $SECONDS s"
