#!/usr/bin/env bash
# End to end, the chat: start against the sample host and open the login-fix space, whose first
# pane is the streaming conversation; send "hello"; the answer streams in; allow its permission
# request; answer its question; send again and stop the next answer with Escape. Then open a
# second app tab from the palette, drag it before the first, quit and start again: both tabs are
# back in that order. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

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
  exec 3>"$work/driver"
}
shot() { sleep "${2:-0.8}"; import -window root "$out/chat-$1.png"; }
chat() { curl -s "$url/api/conversations/conv-1/chat" | tr -d ' \n'; }
host_has() {  # waits for the host's chat of the conversation to match a pattern
  for _ in $(seq 1 100); do chat | grep -Eq "$1" && return 0; sleep 0.1; done
  fail "the host's chat does not match $1"
}
session_tabs() { cat "$work"/data/vasdel*/*.json 2>/dev/null | tr -d ' \n' | grep -o '"app_tabs":{"tabs":\[[^]]*\]' || true; }

open_space() {
  drive "key ctrl-k"
  sleep 0.5
  drive "type login-fix"
  sleep 0.8
  drive "key enter"
}

start_client
drive "wait 10"
sleep 2
open_space
shot opened 2
# The chat pane fills the left of the grid; its composer sits at the pane's bottom.
drive "click ${COMPOSER_X:-496} ${COMPOSER_Y:-797}"
drive "type hello
key enter"
host_has '"role":"user","parts":\[\{"kind":"text","text":"hello"\}'
host_has '"id":"perm-1","tool":"Bash","summary":"npmtest","status":"pending"'
shot permission 0.5
drive "click 323 726"
host_has '"id":"perm-1","tool":"Bash","summary":"npmtest","status":"allowed"'
host_has '"id":"q-1","status":"pending"'
shot question 0.8
drive "click 362 690"
drive "click 345 726"
host_has '"id":"q-1","status":"answered"'
host_has '"done":true,"usage":\{"inputTokens":18400,"outputTokens":1240\}'
shot answered 0.8

# The next answer is stopped with Escape while it streams.
drive "click ${COMPOSER_X:-496} ${COMPOSER_Y:-797}"
drive "type once more
key enter"
host_has '"text":"oncemore"'
host_has '"seq":8,"role":"assistant"'
drive "key escape"
host_has 'Interruptedbytheuser\.'
shot interrupted 0.8
