#!/usr/bin/env bash
# rules_list.sh PONDRIK TRAY_HOST: Preferences opened from the tray's menu ("App Settings...",
# clicked through a stand-in tray on the session bus), which shows the Rules tab; a click opens the
# drop-down of the custom categories' animations. Its list is drawn by GTK, not by the page: it
# must be dark like the pages, its text standing out strongly from its background. With
# PONDRIK_UI_SHOTS naming a folder, the screen with the list open is kept there as rules-list.png.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
tray_host=$2
tmp=$(mktemp -d)
pid= host=
cleanup() {
    stop_program
    [ -n "$host" ] && kill "$host" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"
    tail -n 30 "$tmp/err" 2>/dev/null
    exit 1
}
source "$(dirname "$0")/program_wait.sh"

# origin ID: "X Y", where the window's inside begins on the screen.
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}

returning_data "$tmp/data"
mkdir -m 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime"
coproc HOST { "$tray_host" 2>"$tmp/host-err"; }
host=$HOST_PID
read -r -t 30 -u "${HOST[0]}" answer && [ "$answer" = watching ] ||
    fail "the tray stand-in did not start: $(cat "$tmp/host-err")"
"$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
read -r -t 60 -u "${HOST[0]}" answer && [ "$answer" = item ] || fail "no tray icon registered"
# The item asks the pet page to open Preferences; a click before the page listens is lost, so it
# is repeated until the window shows.
for _ in $(seq 6); do
    echo "App Settings..." >&"${HOST[1]}"
    read -r -t 30 -u "${HOST[0]}" answer && [ "$answer" = clicked ] ||
        fail "the tray's \"App Settings...\": ${answer:-no answer}"
    wait_for 10 preferences_window >/dev/null && break
done
preferences_window >/dev/null || fail "Preferences did not open"
read -r left top < <(origin "$(preferences_window)")

# The drop-down beside the new category's label field, where the window's layout puts it; the page
# may still be loading, so the click is repeated until the list shows.
x=$((left + 607)) y=$((top + 377))
list_open() { shown_window COMBO >/dev/null; }
for _ in $(seq 12); do
    xdotool mousemove "$x" "$y" click 1
    wait_for 5 list_open && break
done
list=$(shown_window COMBO) || fail "no list opened by a click at $x,$y"
read -r lx ly < <(origin "$list")
eval "$(xdotool getwindowgeometry --shell "$list" | grep -E '^(WIDTH|HEIGHT)=')"
[ "$WIDTH" -gt 60 ] && [ "$HEIGHT" -gt 90 ] || fail "the list is only ${WIDTH}x$HEIGHT"
# looks_right: on a screenshot, the list below its first item (which is highlighted as the chosen
# one) is dark and legible. Its commonest colour is the background; the colour of at least 20
# pixels farthest from it in luminance is the text's. Dark: no lighter than a dark grey; legible:
# a contrast of 7:1 at least. GTK maps the list before its first drawing is done.
looks_right() {
    import -window root "$tmp/shot.png" || return 1
    read -r background text ratio < <(
        convert "$tmp/shot.png" -crop "$((WIDTH - 8))x$((HEIGHT - 48))+$((lx + 4))+$((ly + 40))" +repage \
            -depth 8 -format %c histogram:info:- |
            sed -nE 's/^ *([0-9]+): *\( *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2 \3 \4/p' |
            awk '
            function lin(c) { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
            {
                count[NR] = $1; colour[NR] = $2 "," $3 "," $4
                lum[NR] = 0.2126 * lin($2) + 0.7152 * lin($3) + 0.0722 * lin($4)
                if ($1 > most) { most = $1; bg = NR }
            }
            END {
                for (i in count) {
                    if (count[i] < 20) continue
                    hi = lum[i] > lum[bg] ? lum[i] : lum[bg]; lo = lum[i] > lum[bg] ? lum[bg] : lum[i]
                    r = (hi + 0.05) / (lo + 0.05)
                    if (r > best) { best = r; fg = i }
                }
                printf "%s %s %.1f\n", colour[bg], colour[fg], best
            }')
    local r g b
    IFS=, read -r r g b <<<"$background"
    [ $((${r:-255} + ${g:-255} + ${b:-255})) -le 200 ] && awk -v r="$ratio" 'BEGIN {exit !(r >= 7)}'
}
wait_for 20 looks_right
looked=$?
[ -n "${PONDRIK_UI_SHOTS:-}" ] && cp "$tmp/shot.png" "$PONDRIK_UI_SHOTS/rules-list.png"
echo "list at $lx,$ly (${WIDTH}x$HEIGHT): background $background, text $text, contrast $ratio:1"
[ $looked = 0 ] || fail "the list's text ($text) on its background ($background) is not dark and legible"

xdotool key Escape
if grep -hE "(Gtk|Gdk|GLib|GLib-GObject|WebKit)-(CRITICAL|WARNING)" "$tmp/err"; then
    fail "GTK printed warnings"
fi
echo "rules list: all checks passed"
