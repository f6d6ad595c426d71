#!/usr/bin/env bash
# e2e test: labels views_root, timeout 180 s
# End to end, the root view: start against the sample host, the home page shows; a key binding
# opens the issues page; back and forward walk the history; the host stops and the reconnecting
# notice shows, the host comes back on the same port and it goes; the client quits and, started
# again, shows the page it showed last. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

start_host() {  # [port]
  : >"$work/host.txt"
  if [ -n "${1:-}" ]; then "$host" --seed "$seed" --port "$1" >"$work/host.txt" 2>/dev/null &
  else "$host" --seed "$seed" >"$work/host.txt" 2>/dev/null & fi
  host_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && return 0; sleep 0.05; done
  fail "the sample host did not start"
}
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-root \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
e2e_screen root
HEADER=600x60+300+40 BOTTOM=1400x90+100+820
# Nothing moves by itself in the page header's title area or the bottom strip: a page's title, or
# the edge of the reconnecting notice, differs in a few pixels.
shot_margin() { case "$1" in "$HEADER" | "$BOTTOM") echo 20 ;; *) echo 300 ;; esac; }
# The page header's title area and the window's bottom strip, as pixel digests.
header() { convert "$out/root-$1.png" -crop 600x60+300+40 +repage -format "%#" info:; }
bottom() { convert "$out/root-$1.png" -crop 1400x90+100+820 +repage -format "%#" info:; }
session_page() { cat "$work"/data/vasdel/*.json 2>/dev/null | tr -d ' \n' | grep -o '"pages":{[^}]*}' || true; }

start_host
url=$(head -n 1 "$work/host.txt")
port=${url##*:}
start_client
e2e_client_ready
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settle home
session_has() { for _ in $(seq 1 40); do session_page | grep -q "$1" && return 0; sleep 0.1; done; fail "the session does not show $1: $(session_page)"; }

drive "key g
key i"
step issues home
session_has '"kind":"issues"'
[ "$(header home)" != "$(header issues)" ] || fail "the issues page did not show"

drive "back 700 500"
same back home "$HEADER"
session_has '"kind":"home"'
[ "$(header back)" = "$(header home)" ] || fail "back did not show the home page again"
drive "forward 700 500"
same forward issues "$HEADER"
session_has '"kind":"issues"'
[ "$(header forward)" = "$(header issues)" ] || fail "forward did not show the issues page again"

e2e_stop "$host_pid" "the sample host"; host_pid=""
changed host-gone forward "$BOTTOM" "no reconnecting notice while the host is gone"
[ "$(bottom host-gone)" != "$(bottom forward)" ] || fail "no reconnecting notice while the host is gone"
start_host "$port"
# The connection probes a stuck host with a growing pause (at most 30 s).
back=0
for _ in $(seq 1 45); do
  snap host-back
  if [ "$(bottom host-back)" = "$(bottom forward)" ]; then back=1; break; fi
  sleep 1
done
[ "$back" = 1 ] || fail "the reconnecting notice stayed after the host came back"

exec 3>&-
e2e_stop "$client_pid" "the client"; client_pid=""
start_client
same restarted issues "$HEADER" "the issues page was not restored"
[ "$(header restarted)" = "$(header issues)" ] || fail "the issues page was not restored"

# A workbench is kept at the tab it shows: a conversation on a space's third tab, picked in the
# palette, is what the next start opens again.
drive "key ctrl-k"
step find restarted "" "the palette did not open"
drive "type Summarise this week"
step found find "" "the palette did not show what was typed"
drive "key enter"
# The header alone is compared: the conversation shown may be streaming its answer for a while.
step workbench restarted "$HEADER"
session_has '"kind":"space","space":"w-acme-notes","tab":"w-acme-notes-t3"'
exec 3>&-
e2e_stop "$client_pid" "the client"; client_pid=""
start_client
same restarted-workbench workbench "$HEADER" "the workbench was not restored at its tab"
[ "$(header restarted-workbench)" = "$(header workbench)" ] || fail "the workbench was not restored at its tab"
session_has '"tab":"w-acme-notes-t3"'
echo "root view: home, issues by key, back, forward, reconnecting, restored, a workbench restored at its tab"
