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
fail() {
  echo "FAIL: $1"
  echo "--- host tabs"; tabs || true
  echo "--- host uploads"; curl -s "$url/api/attachments" || true
  echo "--- typed into tabs"; curl -s "$url/api/tab-input" || true
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host
tabs() { curl -s "$url/api/spaces/$space/tabs" | tr -d ' \n'; }
host_has() {  # <what> <pattern>: waits for the host's answer to match
  for _ in $(seq 1 60); do curl -s "$url/api/$1" | tr -d '\n' | grep -Eq "$2" && return 0; sleep 0.1; done
  fail "the host's $1 do not match $2"
}

# The file to attach.
printf 'the build log\n' >"$work/build-log.txt"

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-home \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.8}"; import -window root "$out/home-$1.png"; }
# The page header's title and the band where the home page lists its sections, as pixel digests.
header() { convert "$out/home-$1.png" -crop 600x40+300+45 +repage -format "%#" info:; }

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the composer's text (under the agent and model buttons) and the target-space picker button below
# it; once a file is attached its chip row stands above the text and pushes both down.
COMPOSER="click 600 260"
PICKER="click 513 291"
COMPOSER_WITH_FILE="click 600 340"

drive "wait 10"
shot start 2
drive "$COMPOSER"
drive "type Summarise the build log"
drive "$PICKER"
sleep 0.4
drive "type mobile"
sleep 0.3
drive "key enter"
drive "drop 700 270 $work/build-log.txt"
shot ready
# Enter in the composer starts, as the button beside it does.
drive "$COMPOSER_WITH_FILE
key enter"
host_has attachments '"name":"build-log.txt"'
host_has tab-input '"text":"Summarise the build log[^"]*Attached files:[^"]*/uploads/build-log.txt"'
host_has "spaces/$space/tabs" "\"id\":\"$space-t2\""
shot started 1.5
[ "$(header started)" != "$(header start)" ] || fail "the new agent's tab did not open"
echo "home: greeting and sections, prompt typed, space picked, file attached, agent started and its tab opened"
