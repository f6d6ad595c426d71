#!/usr/bin/env bash
# e2e test: labels views_chat, timeout 180 s
# End to end, the chat: start against the sample host and open the login-fix space's conversation,
# which streams; drop a file on the chat and send "hello" with it; the answer streams in; allow its
# permission request; answer its question; send again and stop the next answer with Escape. Then
# open a second app tab from the palette, drag it before the first, quit and start again: both
# tabs are back in that order. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

"$host" --seed "$seed" >"$work/host.txt" 2>/dev/null &
host_pid=$!
for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
url=$(head -n 1 "$work/host.txt")
[ -n "$url" ] || fail "the sample host did not start"

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-chat \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
e2e_screen chat
asked() { curl -s "$url/api/test/requests" | { grep -oF "$1" || true; } | wc -l; }  # how often the host was asked this
# Areas of the screen (the 1440 × 900 window sits at 78, 48): the page beside the sidebar, the
# composer at its bottom, the palette's results and the app tabs' strip.
PAGE=1170x890+345+52 COMPOSER=1100x180+378+748 RESULTS=640x300+479+250 TABS=700x50+328+48
chat() { curl -s "$url/api/conversations/conv-1/chat" | tr -d ' \n'; }
# Waits for the host's chat of the conversation to match a pattern
host_has() { until_matches "$1" "the host's chat does not match $1" chat; }
session_tabs() { cat "$work"/data/vasdel*/*.json 2>/dev/null | tr -d ' \n' | grep -o '"app_tabs":{"tabs":\[[^]]*\]' || true; }

tabs_in_order() {  # the session holds the Home tab before the conversation's space
  session_tabs | grep -Eq '"tabs":\[\{"id":"[^"]*","location":\{"workspace":"w-acme","page":\{"kind":"home"\}\}[^]]*"kind":"space","space":"w-acme-api-login-fix"'
}

# The sidebar's rows stand still once its lists are in (two equal pictures half a second apart).
settle_sidebar() {
  local prev="" cur
  for _ in $(seq 1 60); do
    import -window root "$work/settle.png"
    cur=$(convert "$work/settle.png" -crop 230x560+80+230 +repage -format "%#" info:)
    [ "$cur" = "$prev" ] && return 0
    prev=$cur
    sleep 0.5
  done
  fail "the sidebar did not settle"
}

start_client
e2e_client_ready
settle_sidebar
# The space's first tab is the streaming conversation; its row in the sidebar opens it.
snap home
asked_before=$(asked "/api/conversations/conv-1")
drive "clickid tab.w-acme-api-login-fix-t1"
for _ in $(seq 1 300); do [ "$(asked "/api/conversations/conv-1")" -gt "$asked_before" ] && break; sleep 0.1; done
[ "$(asked "/api/conversations/conv-1")" -gt "$asked_before" ] || fail "the conversation's chat was never asked for"
changed opened home "$PAGE" "the conversation did not open"
# A file dropped on the chat is staged for the next message.
echo "slow network trace" >"$work/notes.txt"
snap dropping
drive "drop 600 500 $work/notes.txt"
changed staged dropping "$COMPOSER" "the dropped file was not staged"
# The composer sits at the pane's bottom.
drive "click ${COMPOSER_X:-600} ${COMPOSER_Y:-798}"
drive "type hello
key enter"
host_has '"role":"user","parts":\[\{"kind":"text","text":"hello"\},\{"kind":"attachment"'
host_has '"name":"notes.txt"'
host_has '"id":"perm-1","tool":"Bash","summary":"npmtest","status":"pending"'
settle permission "$PAGE"
drive "click 323 687"
host_has '"id":"perm-1","tool":"Bash","summary":"npmtest","status":"allowed"'
host_has '"id":"q-1","status":"pending"'
settle question "$PAGE"
drive "click 362 650"
drive "click 345 687"
host_has '"id":"q-1","status":"answered"'
host_has '"done":true,"usage":\{"inputTokens":18400,"outputTokens":1240\}'
snap answered

# The next answer is stopped with Escape while it streams.
drive "click ${COMPOSER_X:-600} ${COMPOSER_Y:-798}"
drive "type once more
key enter"
host_has '"text":"oncemore"'
host_has '"seq":8,"role":"assistant"'
drive "key escape"
host_has 'Interruptedbytheuser\.'
settle interrupted "$TABS"

# A second app tab (Home, from the palette in its new-tab mode), dragged before the first.
drive "key ctrl-t"
step palette interrupted "$RESULTS" "the palette did not open"
drive "type Home"
step found palette "$RESULTS" "the palette found nothing"
drive "key enter"
step two-tabs interrupted "$TABS" "no second app tab shows"
for _ in $(seq 1 50); do session_tabs | grep -q '"kind":"home"' && break; sleep 0.1; done
session_tabs | grep -q '"kind":"home"' || fail "no second app tab"
drive "drag 565 26 275 26"
for _ in $(seq 1 50); do tabs_in_order && break; sleep 0.1; done
tabs_in_order || fail "the Home tab is not first: $(session_tabs)"

# Quit and start again: both tabs are back, in that order.
e2e_stop "$client_pid" "the client"
exec 3>&-
snap gone
start_client
e2e_client_ready
step restarted gone "$TABS" "the window did not come back with its tabs"
tabs_in_order || fail "the tabs did not come back in order: $(session_tabs)"
# The app holds them in that order: from Home, the next tab is the conversation's space.
home_id=$(session_tabs | grep -o '"id":"[^"]*"' | head -n 1)
drive "key ctrl-tab"
active() { cat "$work"/data/vasdel*/*.json 2>/dev/null | tr -d ' \n' | grep -o '"app_tabs":{.*' | grep -o '"active":"[^"]*"' | head -n 1; }
space_id=$(session_tabs | grep -o '"id":"[^"]*"' | sed -n 2p)
for _ in $(seq 1 50); do [ "$(active)" = "\"active\":${space_id#\"id\":}" ] && break; sleep 0.1; done
[ "$(active)" = "\"active\":${space_id#\"id\":}" ] || fail "the next tab after Home ($home_id) is not the space: $(active)"
echo "chat: the answer streamed, the requests were answered in place, the answer stopped, the app tabs kept their order"
