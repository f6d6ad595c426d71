#!/usr/bin/env bash
# e2e test: labels views_home, timeout 120 s
# End to end, the home page: start against the sample host; the home page greets and lists the
# sample's waiting agents and recent conversations. A prompt is typed into the composer, a space
# picked by its search, a file dropped on the composer from outside (as a file manager hands it
# over) and the start sent: the host keeps the uploaded file and the new agent's tab with the
# prompt naming the file, and the tab opens. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
space=w-acme-mobile
fail_dumps() {
  echo "--- host tabs"; tabs || true
  echo "--- host uploads"; curl -s "$url/api/attachments" || true
  echo "--- typed into tabs"; curl -s "$url/api/tab-input" || true
}

e2e_start_host
tabs() { curl -s "$url/api/spaces/$space/tabs" | tr -d ' \n'; }
answer() { curl -s "$url/api/$1" | tr -d '\n'; }
# <what> <pattern>: waits for the host's answer to match
host_has() { until_matches "$2" "the host's $1 do not match $2" answer "$1"; }

# The file to attach.
printf 'the build log\n' >"$work/build-log.txt"

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-home \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen home
# The page header's title, and the page beside the sidebar (the window sits at 78,48).
HEADER=600x40+300+45 PAGE=1150x700+350+150

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the composer's text (under the agent and model buttons) and the target-space picker button below
# it; once a file is attached its chip row stands above the text and pushes both down.
COMPOSER="click 600 260"
PICKER="click 513 291"
COMPOSER_WITH_FILE="click 600 340"

e2e_client_ready
# The home page shows the lists the sidebar reads from the host.
for _ in $(seq 1 300); do curl -s "$url/api/test/requests" | grep -qF '"GET /api/conversations' && break; sleep 0.1; done
settle start "$PAGE"
drive "$COMPOSER"
drive "type Summarise the build log"
settle composed "$PAGE"
drive "$PICKER"
step picker composed "$PAGE" "the space picker did not open"
drive "type mobile"
step filtered picker "$PAGE" "the space picker did not take the query"
drive "key enter"
step picked filtered "$PAGE" "the space picker did not close"
drive "drop 700 270 $work/build-log.txt"
step ready picked "$PAGE" "the dropped file was not attached"
# Enter in the composer starts, as the button beside it does.
drive "$COMPOSER_WITH_FILE
key enter"
host_has attachments '"name":"build-log.txt"'
host_has tab-input '"text":"Summarise the build log[^"]*Attached files:[^"]*/uploads/build-log.txt"'
host_has "spaces/$space/tabs" "\"id\":\"$space-t2\""
step started start "$HEADER" "the new agent's tab did not open"
echo "home: greeting and sections, prompt typed, space picked, file attached, agent started and its tab opened"
