#!/usr/bin/env bash
# e2e test: labels views_settings, timeout 150 s
# End to end, the shortcuts and notifications settings: start against the sample host; "?" opens
# the shortcuts section; a click on the palette's key chip and Ctrl+Alt+P record a new chord,
# kept in keys.json; the chord opens the palette at once, and again after a restart. Then the
# notifications section: quiet hours set to cover now; a waiting agent raises a card in the
# focused window; with the window unfocused another waiting agent asks for no system notification
# while quiet hours hold, and one does once they are off.
# The client runs on a session bus of its own, where a monitor sees every notification it asks for.
# No window manager runs on the virtual display: the script gives the window the input focus.
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- notifications asked for"; cat "$work/notify.log" 2>/dev/null || true
}

e2e_start_host
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile | head -n 2)
export DBUS_SESSION_BUS_ADDRESS=$(printf '%s\n' "$bus" | head -n 1)
bus_pid=$(printf '%s\n' "$bus" | sed -n 2p)
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
monitor_pid=$!
other_pid=""
trap 'kill $monitor_pid $bus_pid $other_pid 2>/dev/null || true; e2e_cleanup' EXIT

data="$work/data/vasdel"
keys="$data/vasdel-e2e-settings-sections.keys.json"
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-settings-sections \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
stop_client() {
  exec 3>&-
  e2e_stop "$client_pid" "the client"
  client_pid=""
}
e2e_screen settings-sections
session() { cat "$data"/*.json 2>/dev/null | tr -d ' \n' || true; }
# Waits until the window has saved the app settings section as its page.
wait_section() {
  for _ in $(seq 1 300); do session | grep -q "\"section\":\"$1\"" && return 0; sleep 0.1; done
  fail "the $1 section did not open"
}
# The strip where the palette's box stands, and the window's bottom-right corner where only a
# card of the notice stack draws, as pixel digests (the 1440 × 900 window stands at 80, 50).
box() { convert "$out/settings-sections-$1.png" -crop 640x120+480+150 +repage -format "%#" info:; }
corner() { convert "$out/settings-sections-$1.png" -crop 140x120+1355+805 +repage -format "%#" info:; }
post() { curl -sf -X POST -H 'content-type: application/json' -d "$2" "$url$1" >/dev/null || fail "POST $1 failed"; }
notify_calls() { grep -c 'member=Notify' "$work/notify.log" || true; }
conversation_fetches() { curl -s "$url/api/test/requests" | grep -o '"GET /api/conversations[^"]*"' | wc -l; }

# ---- A new chord for the palette, at once and after a restart ----
start_client
e2e_client_ready
drive "move 700 30"
x_focus client
drive "type ?"
wait_section shortcuts
settle shortcuts
# The palette's key chip, right on the "Open the command menu" row.
drive "click 975 492"
settle recording
drive "key ctrl-alt-p"
for _ in $(seq 1 300); do grep -q 'ctrl+alt+p' "$keys" 2>/dev/null && break; sleep 0.1; done
grep -q 'ctrl+alt+p' "$keys" || fail "keys.json did not get the chord: $(cat "$keys" 2>/dev/null)"
settle recorded
drive "key ctrl-alt-p"
step palette recorded
[ "$(box palette)" != "$(box recorded)" ] || fail "the recorded chord did not open the palette"
drive "key escape"
step closed palette
[ "$(box closed)" = "$(box recorded)" ] || fail "escape did not close the palette"

stop_client
start_client
e2e_client_ready
drive "move 700 30"
x_focus client
opened restarted
drive "key ctrl-alt-p"
step palette-again restarted
[ "$(box palette-again)" != "$(box restarted)" ] || fail "after a restart the chord did not open the palette"
drive "key escape"

# ---- Quiet hours over now: a card, and no system notification ----
drive "click 79 581"
wait_section notifications
settle notifications-top
drive "pscroll 800 600 -3000"
settle notifications
drive "click 1108 769"
step quiet-on notifications
from=$(date +%H:%M -d '-1 hour'); to=$(date +%H:%M -d '+1 hour')
drive "click 983 776
key ctrl-a
type $from
key enter
click 1087 776
key ctrl-a
type $to
key enter"
sounds="$data/vasdel-e2e-settings-sections.sounds.json"
for _ in $(seq 1 300); do grep -q "\"$to\"" "$sounds" 2>/dev/null && break; sleep 0.1; done
tr -d ' \n' <"$sounds" | grep -q "\"quiet\":{\"on\":true,\"start\":\"$from\",\"end\":\"$to\"}" ||
  fail "sounds.json does not hold quiet hours $from to $to: $(cat "$sounds" 2>/dev/null)"
settle quiet
quiet_corner=$(corner quiet)
post /api/test/agents/conv-4/wait '{"kind":"permission","summary":"Apply the cluster upgrade"}'
step card quiet 140x120+1355+805
[ "$(corner card)" != "$quiet_corner" ] || fail "no card rose in the corner during quiet hours"

# Another program's window takes the focus: this window is no longer the active one.
xlogo -geometry 60x60+0+0 2>/dev/null &
other_pid=$!
for _ in $(seq 1 300); do xwininfo -name xlogo >/dev/null 2>&1 && break; sleep 0.1; done
other=$(xwininfo -name xlogo | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$other" ] || fail "the other window did not open"
x_focus "$other"
x_focused "$other"
# The client's loop has turned once more since the focus went: it has taken the change in.
e2e_client_ready
before=$(notify_calls)
fetches=$(conversation_fetches)
post /api/test/agents/conv-1/wait '{"kind":"question","summary":"Which token store?"}'
# The window reads the agents again and runs its pass on them.
for _ in $(seq 1 300); do [ "$(conversation_fetches)" -gt "$fetches" ] && break; sleep 0.1; done
[ "$(conversation_fetches)" -gt "$fetches" ] || fail "the window did not read the waiting agent"
drive "move 700 30"
[ "$(notify_calls)" = "$before" ] || fail "a system notification was asked for during quiet hours"
# Quiet hours off: the next waiting agent is notified (the monitor does see the client's calls).
# The switch now stands left of the two time fields.
drive "click 920 776"
for _ in $(seq 1 300); do tr -d ' \n' <"$sounds" | grep -q '"quiet":{"on":false' && break; sleep 0.1; done
tr -d ' \n' <"$sounds" | grep -q '"quiet":{"on":false' || fail "quiet hours did not go off: $(cat "$sounds")"
post /api/test/agents/conv-3/wait '{"kind":"permission","summary":"Push the theme branch"}'
for _ in $(seq 1 300); do [ "$(notify_calls)" != "$before" ] && break; sleep 0.1; done
settle unfocused
[ "$(notify_calls)" != "$before" ] || fail "no system notification once quiet hours were off"
[ "$(notify_calls)" = "$((before + 1))" ] || fail "the agent that waited during quiet hours was notified afterwards"
settle done

echo "settings sections: a recorded chord opened the palette at once and after a restart; quiet hours kept the card and held back the system notification"
