#!/usr/bin/env bash
# e2e test: labels views_home, timeout 120 s
# End to end, the space overview: start against the sample host and open the api repository's
# overview from its row in the sidebar; the agents list shows the agents of the repository and its
# worktrees (the waiting one, the one run by hand, the idle one), the canvas shows them as cards
# (the web repository's overview, opened from its row, shows web's cards on the same page, and
# api's come back as they were) and the graph the repository's files; a row of the list opens the
# agent's tab. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-overview \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen overview
# The page beside the sidebar and the sidebar's rows (the window sits at 78,48 on the screen).
PAGE=1150x700+350+150 ROWS=230x800+80+100

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the api repository's row in the sidebar and its overview button (shown while the row is hovered),
# the view switch in the page header, and the first row of the agents list.
API_ROW="move 120 328"
OVERVIEW="click 218 329"
WEB_ROW="move 120 647"
WEB_OVERVIEW="click 218 648"
# In the list the view switch stands before the History toggle; in the canvas and the graph it is
# alone at the header's end.
CANVAS_FROM_LIST="click 1230 31"
GRAPH="click 1388 31"
LIST="click 1247 31"
FIRST_ROW="click 600 146"

e2e_client_ready
settle start "$ROWS"
drive "$API_ROW"
step hovered start "$ROWS"
drive "$OVERVIEW"
step list start "$PAGE"
drive "$CANVAS_FROM_LIST"
step canvas list "$PAGE"
drive "$WEB_ROW"
drive "$WEB_OVERVIEW"
step web-canvas canvas "$PAGE"
drive "$API_ROW"
drive "$OVERVIEW"
same canvas-again canvas "$PAGE" "api's canvas did not come back"
# The graph may keep moving while it lays itself out: a change is enough.
drive "$GRAPH"
changed graph canvas "$PAGE"
drive "$LIST"
same list-again list "$PAGE" "the list is not as it was"
drive "$FIRST_ROW"
step opened list-again "$PAGE"
echo "PASS"
