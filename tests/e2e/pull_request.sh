#!/usr/bin/env bash
# e2e test: labels views_pull, timeout 180 s
# End to end, the pull request page: start against the sample host and open its large request
# (500 files) from the sidebar's requests; the changes view lists its files beside their diffs.
# Keep only the unviewed files, move to the next file with "j" and mark it viewed with "v" (the
# host keeps the mark), switch the diffs to unified and back to split and then to unified; quit,
# start again and open the request once more: the layout and the viewed mark are as they were.
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-pull \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  exec 3>"$work/driver"
}
shot() { sleep "${2:-0.8}"; import -window root "$out/pull-$1.png"; }
# The page beside the sidebar (the window sits at 78,48 on the screen), as a pixel digest.
page() { convert "$out/pull-$1.png" -crop 1150x700+350+150 +repage -format "%#" info:; }
changed() { [ "$(page "$1")" != "$(page "$2")" ] || fail "$2 looks the same as $1"; }
# Takes the shot `$1` once the page has stopped changing (a loaded machine draws late), at most 15 s.
settled() {
  local last="" now
  for _ in $(seq 1 30); do
    shot "$1" 0.5
    now=$(page "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}
# The layout toggle of the diff header.
toggle() { convert "$out/pull-$1.png" -crop 150x34+1340+230 +repage -format "%#" info:; }
viewed_count() {
  curl -s "$url/api/spaces/w-acme-api/pull-requests/77/files" | tr -d ' \n' | grep -o '"viewed":true' | wc -l
}
layout_file() { cat "$work"/data/vasdel/*pull-request.json 2>/dev/null || true; }

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the sidebar's requests tab and the large request's row, the page's title, the "Unviewed" filter,
# and the "Split" and "Unified" segments of the diff header.
PULLS_TAB="click 167 69"
LARGE_ROW="click 115 211"
TITLE="click 423 83"
UNVIEWED="click 348 198"
SPLIT="click 1296 198"
UNIFIED="click 1348 198"

start_client
drive "wait 10"
shot start 2
drive "$PULLS_TAB"
sleep 0.5
drive "$LARGE_ROW"
settled opened
changed start opened

drive "$UNVIEWED"
settled unviewed
changed opened unviewed

before=$(viewed_count)
drive "$TITLE"
drive "key j"
settled next
changed unviewed next
drive "key v"
for _ in $(seq 1 50); do [ "$(viewed_count)" -gt "$before" ] && break; sleep 0.1; done
[ "$(viewed_count)" -gt "$before" ] || fail "the host did not get the viewed mark ($before marked before)"
marked=$(viewed_count)
shot viewed 1

drive "$UNIFIED"
settled unified
changed viewed unified
layout_file | grep -q '"layout": "unified"' || fail "the unified layout was not kept: $(layout_file)"
drive "$SPLIT"
settled split
layout_file | grep -q '"layout": "split"' || fail "the split layout was not kept: $(layout_file)"
drive "$UNIFIED"
settled unified-again

# Quit and start again: the request opens unified, with the file still marked viewed.
kill "$client_pid"
wait "$client_pid" 2>/dev/null || true
exec 3>&-
start_client
drive "wait 10"
sleep 2
drive "$PULLS_TAB"
sleep 0.5
drive "$LARGE_ROW"
settled reopened
[ "$(toggle unified-again)" = "$(toggle reopened)" ] || fail "the layout toggle does not show unified again"
[ "$(toggle split)" != "$(toggle reopened)" ] || fail "the layout toggle still shows split"
[ "$(viewed_count)" = "$marked" ] || fail "the viewed marks changed: $(viewed_count), was $marked"
echo "PASS"
