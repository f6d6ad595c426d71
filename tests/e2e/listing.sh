#!/usr/bin/env bash
# e2e test: labels views_listing, timeout 180 s
# End to end, the listing pages: start against the sample host and open the pull requests from the
# home page; sort by the second column (the title), then again to reverse, and a third time to take
# the sort away; type in the search field and only the matching requests stay; restart the client:
# the same list comes back with the same search. Then open the processes list from the sidebar's Run tab and stop a process from
# its row's menu (after the question): the host no longer lists it. Every step waits for the host,
# a saved file or the screen; nothing waits a fixed time. Screenshots of each step go to the output
# folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
running() { curl -s "$url/api/running?workspace=w-acme" | tr -d ' \n'; }
asked() { curl -s "$url/api/test/requests" | grep -o "$1" | wc -l; }
filters() { cat "$work"/data/vasdel/*filters.json 2>/dev/null | tr -d ' \n'; }

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-listing \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
stop_client() {
  exec 3>&-
  e2e_stop "$client_pid" "the client"
  client_pid=""
}
# The page beside the sidebar (the window sits at 78,48 on the screen), the dialog's middle and the
# first row of the processes table (under the runners and their header).
page_area=1150x760+350+100
dialog_area=640x600+480+200
first_process_area=1100x34+352+363
e2e_screen listing "$page_area"

start_client
until_matches 'GET /api/pull-requests' "the client never asked for the pull requests" curl -s "$url/api/test/requests"
settle start
clicks "clickid home-all-Open pull requests"
step pulls start "" "the pull requests list did not open"
clicks "clickid list-head-1"
step ascending pulls "" "sorting by the title changed nothing"
clicks "clickid list-head-1"
step descending ascending "" "the second click did not reverse the order"
clicks "clickid list-head-1"
step unsorted descending "" "the third click did not take the sort away"
clicks "clickid listing-search"
drive "type web"
step searched unsorted "" "the search did not narrow the rows"
until_matches '"query":"web"' "the search is not in filters.json" filters

stop_client
start_client
until_matches 'GET /api/pull-requests' "the restarted client never asked for the pull requests" curl -s "$url/api/test/requests"
same restarted searched "" "after a restart the list is not as it was left"

clicks "clickid tab-Run"
clicks "clickid tab-page-Processes"
step processes restarted "" "the processes list did not open"
[[ "$(running)" == *'"pid":41200'* ]] || fail "the sample host does not list the node server"
clicks "rclickid list-process-w-acme-api.0"
step menu processes "" "the process row's menu did not open"
clicks "clickid menu-row-Stop server"
step confirm menu "$dialog_area" "the stop question did not show"
[ "$(asked "POST /api/running/processes/41200/stop")" = 0 ] || fail "the stop went out before it was confirmed"
clicks "clickid confirm-ok"
until_matches '^1$' "the host was not asked once to stop the process" asked "POST /api/running/processes/41200/stop"
for _ in $(seq 1 100); do [[ "$(running)" != *'"pid":41200'* ]] && break; sleep 0.1; done
[[ "$(running)" != *'"pid":41200'* ]] || fail "the host still lists the stopped process"
changed stopped processes "$first_process_area" "the stopped process's row is still shown"
echo "listing: the pull requests sorted by the title both ways and back, searched, came back so after a restart; a process stopped from its menu left the host's listing and the table"
