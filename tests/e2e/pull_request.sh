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

e2e_start_host

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-pull \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The page beside the sidebar (the window sits at 78,48 on the screen), and the layout toggle of
# the diff header.
e2e_screen pull 1150x700+350+150
TOGGLE=150x34+1340+230
SIDEBAR=270x800+78+100
viewed_count() {
  curl -s "$url/api/spaces/w-acme-api/pull-requests/77/files" | tr -d ' \n' | grep -o '"viewed":true' | wc -l
}
layout_file() { cat "$work"/data/vasdel/*pull-request.json 2>/dev/null || true; }
# How many of the host's requests so far match a pattern (the log keeps those of both runs).
asked() { curl -s "$url/api/test/requests" | grep -o "$1" | wc -l; }
LISTS='"GET /api/pull-requests[?"]'
DIFFS='pull-requests/77/lines'
more_than() { [ "$(asked "$1")" -gt "$2" ] && echo yes; }
# Waits until the client has asked the host for the large request's first file diffs.
diffs_asked() {
  until_matches 'pull-requests/77/lines' "the page did not ask for the large request's diffs" curl -s "$url/api/test/requests"
}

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
e2e_client_ready
settle start
drive "$PULLS_TAB"
step pulls start "$SIDEBAR"
drive "$LARGE_ROW"
diffs_asked
step opened pulls

drive "$UNVIEWED"
step unviewed opened

before=$(viewed_count)
drive "$TITLE"
drive "key j"
step next unviewed
drive "key v"
until_matches "^ *$((before + 1))\$" "the host did not get the viewed mark ($before marked before)" viewed_count
marked=$(viewed_count)
settle viewed

drive "$UNIFIED"
step unified viewed
until_matches '"layout": "unified"' "the unified layout was not kept" layout_file
drive "$SPLIT"
step split unified
until_matches '"layout": "split"' "the split layout was not kept" layout_file
drive "$UNIFIED"
step unified-again split

# Quit and start again: the request opens unified, with the file still marked viewed.
e2e_stop "$client_pid" "the client"
exec 3>&-
lists=$(asked "$LISTS") diffs=$(asked "$DIFFS")
start_client
e2e_client_ready
until_matches yes "the restarted client did not ask for the request lists" more_than "$LISTS" "$lists"
settle restarted
drive "$PULLS_TAB"
settle pulls-again "$SIDEBAR"
# The window may come back on the request's page already: the click then opens what is shown.
drive "$LARGE_ROW"
until_matches yes "the reopened page did not ask for its diffs" more_than "$DIFFS" "$diffs"
settle reopened
same reopened-toggle unified-again "$TOGGLE" "the layout toggle does not show unified again"
alike reopened-toggle split "$TOGGLE" && fail "the layout toggle still shows split"
[ "$(viewed_count)" = "$marked" ] || fail "the viewed marks changed: $(viewed_count), was $marked"
echo "PASS"
