#!/usr/bin/env bash
# e2e test: labels views_listing, timeout 180 s
# End to end, the listing pages: start against the sample host and open the pull requests from the
# home page; sort by the title column, then again to reverse; type in the search field and only the
# matching requests stay; restart the client: the same list comes back with the same sort and
# search. Then open what runs from the sidebar and stop a process from its row's menu: the host
# records the stop. Screenshots of each step go to the output folder.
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
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-listing \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  exec 3>"$work/driver"
}
stop_client() {
  exec 3>&-
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=""
}
shot() { sleep "${2:-0.8}"; import -window root "$out/listing-$1.png"; }
# The rows of the table (below the filter bar), as a pixel digest: the window sits at 78,48.
rows() { convert "$out/listing-$1.png" -crop 1000x400+378+178 +repage -format "%#" info:; }
changed() { [ "$(rows "$1")" != "$(rows "$2")" ] || fail "$2 looks the same as $1"; }
asked() { curl -s "$url/api/test/requests" | grep -c "$1" || true; }

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the home page's "View all" of the open pull requests, the title column's header, the search
# field, the sidebar's "Run" tab and its "Processes" row, the first process row (under the runners), the "Stop server"
# entry of its menu and the confirming button.
PULLS_VIEW_ALL="click 1234 596"
TITLE_HEADER="click 401 117"
SEARCH="click 400 76"
RUN_TAB="click 209 70"
PROCESSES="click 75 150"
FIRST_PROCESS="rclick 728 300"
STOP_ENTRY="click 800 498"
CONFIRM="click 907 478"

start_client
drive "wait 10"
shot start 2
drive "$PULLS_VIEW_ALL"
shot pulls 1.5
changed start pulls
drive "$TITLE_HEADER"
shot ascending 1
changed pulls ascending
drive "$TITLE_HEADER"
shot descending 1
changed ascending descending
drive "$SEARCH"
drive "type web"
shot searched 1.5
changed descending searched
grep -q '"query": "web"' "$work/data/vasdel/vasdel-e2e-listing.filters.json" 2>/dev/null ||
  grep -rq '"query": "web"' "$work/data/vasdel" || fail "the search is not in filters.json"

stop_client
start_client
drive "wait 10"
shot restarted 2.5
[ "$(rows searched)" = "$(rows restarted)" ] || fail "after a restart the list is not as it was left"

drive "$RUN_TAB"
drive "$PROCESSES"
shot processes 1.5
changed restarted processes
before=$(asked "POST /api/running/processes/")
drive "$FIRST_PROCESS"
shot menu 1
drive "$STOP_ENTRY"
shot confirm 1
drive "$CONFIRM"
for _ in $(seq 1 100); do [ "$(asked "POST /api/running/processes/")" -gt "$before" ] && break; sleep 0.05; done
[ "$(asked "POST /api/running/processes/")" -gt "$before" ] || fail "the host was not asked to stop the process"
shot stopped 1
echo "PASS"
