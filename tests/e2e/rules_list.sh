#!/usr/bin/env bash
# rules_list.sh PONDRIK: Preferences opened from the pet's menu, which shows the Rules tab; a click
# opens the drop-down of the custom categories' animations. Its list is drawn by GTK, not by the
# page: it must be dark like the pages, its text standing out strongly from its background. With
# PONDRIK_UI_SHOTS naming a folder, the screen with the list open is kept there as rules-list.png.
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
    [ -f "$tmp/shot.png" ] && [ -n "${PONDRIK_UI_SHOTS:-}" ] && cp "$tmp/shot.png" "$PONDRIK_UI_SHOTS/rules-list.png"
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
"$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 60 find_pet >/dev/null || fail "the pet window did not appear"

# A second start pops the pet's menu up; "Pondrik", then its fourth item: "App Settings...".
"$program" </dev/null >/dev/null 2>&1 || fail "the second start ended with $?"
wait_for 30 shown_window POPUP_MENU >/dev/null || fail "the second start showed no menu"
xdotool key Down Right Down Down Down Return
wait_for 60 preferences_window >/dev/null || fail "Preferences did not open"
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
# GTK maps the list before its first drawing is done.
sleep 1
import -window root "$tmp/shot.png" || fail "no screenshot"
[ -n "${PONDRIK_UI_SHOTS:-}" ] && cp "$tmp/shot.png" "$PONDRIK_UI_SHOTS/rules-list.png"

# The list below its first item (which is highlighted as the chosen one): its commonest colour is
# the background, the colour of at least 20 pixels farthest from it in luminance is the text's.
read -r lx ly < <(origin "$list")
eval "$(xdotool getwindowgeometry --shell "$list" | grep -E '^(WIDTH|HEIGHT)=')"
[ "$WIDTH" -gt 60 ] && [ "$HEIGHT" -gt 90 ] || fail "the list is only ${WIDTH}x$HEIGHT"
crop="$((WIDTH - 8))x$((HEIGHT - 48))+$((lx + 4))+$((ly + 40))"
read -r background text ratio < <(
    convert "$tmp/shot.png" -crop "$crop" +repage -depth 8 -format %c histogram:info:- |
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
echo "list at $lx,$ly (${WIDTH}x$HEIGHT): background $background, text $text, contrast $ratio:1"
# Dark: the background no lighter than a dark grey; legible: a contrast of 7:1 at least.
IFS=, read -r r g b <<<"$background"
[ $((r + g + b)) -le 200 ] || fail "the list's background ($background) is not dark"
awk -v r="$ratio" 'BEGIN {exit !(r >= 7)}' || fail "the list's text ($text) is hard to read on $background"

xdotool key Escape
if grep -hE "(Gtk|Gdk|GLib|GLib-GObject|WebKit)-(CRITICAL|WARNING)" "$tmp/err"; then
    fail "GTK printed warnings"
fi
echo "rules list: all checks passed"
