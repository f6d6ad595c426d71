#!/usr/bin/env bash
# e2e test: labels views_sidebar views_issues, timeout 180 s
# End to end, a host with a hundred times the sample's records (`vasdel-test-host --scale 100`:
# about 1,700 spaces, 1,000 conversations, 1,800 issues, 1,000 pull requests): the window opens on
# home, the sidebar's pull requests, agents and spaces show, the issues page opens and narrows
# to a search, and the window takes its minimum width of 760 px, each within a step's wait. Screenshots of each step go to
# the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host --scale 100
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-scale \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The window (it sits at 78,48 on the screen).
e2e_screen scale 1440x900+78+48

# The copies are there: the host serves a hundred times the sample's conversations.
until_matches '"id":"conv-1-100"' "the host does not serve the copies" curl -s "$url/api/conversations"
start_client
until_matches 'GET /api/pull-requests' "the client never asked for the pull requests" curl -s "$url/api/test/requests"
opened start
clicks "clickid tab-PRs"
step prs start "" "the sidebar's pull requests did not show"
clicks "clickid tab-Agents"
step agents prs "" "the sidebar's agents did not show"
clicks "clickid tab-Spaces"
step spaces agents "" "the sidebar's spaces did not show again"
drive "key g
key i"
step issues spaces "" "the issues page did not open"
clicks "clickid issues-search"
drive "type rate"
step searched issues "" "the issues search did not narrow the list"

# At the minimum width the window is laid out anew and still answers.
drive "key escape
resize 760 900"
step narrow searched "" "the window did not take the minimum width"
clicks "clickid tab-PRs"
step narrow-prs narrow "" "the sidebar's pull requests did not show at 760 px"
echo "scale: a hundredfold host's home, sidebar tabs and issues page open and answer, at 1440 px and at 760 px"
