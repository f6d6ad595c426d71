#!/usr/bin/env bash
# e2e test: labels views_workbench, timeout 180 s
# End to end, the workbench: start against the sample host and open a space; split its pane
# right, then the new pane down; drag the divider; close one pane; rename the tab; quit and start
# again: the same tab with the same panes and sizes shows, as the host keeps them. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
space=w-acme-web
fail_dumps() {
  echo "--- host tabs"; tabs || true
}

e2e_start_host
tabs() { curl -s "$url/api/spaces/$space/tabs" | tr -d ' \n'; }

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-workbench \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
e2e_screen workbench
# Fewer than 300 pixels apart in the page, where a cursor blinks, and fewer than 20 in the strips
# of pane headers, where nothing moves by itself.
shot_margin() { [ "$1" = "$PAGE" ] && echo 300 || echo 20; }
# Waits for the host's tabs of the space to match a pattern
host_has() { until_matches "$1" "the host's tabs do not match $1" tabs; }
count() { tabs | grep -o "$1" | wc -l; }

# Where things are, in window coordinates of the 1440 × 900 window the client opens (found from
# its screenshots): the page right of the sidebar, its header and tab
# bar 45 high each, then the pane grid from y 99 to 891 between x 264 and 1430; a pane header's
# buttons (split right, split down, close) sit at its right end, 20 apart.
GRID_CROP=1160x26+345+149
# The sidebar's rows (above its footer, whose running-jobs button turns for as long as the host
# runs anything), and the header of the bottom right pane once the grid is split and its
# divider dragged. The strip of pane headers at the top of the grid (GRID_CROP) shows where each
# header starts and what it says, following the panes' sizes and names (the terminals below keep
# their own screens).
ROWS=250x805+80+100 LOWER=720x26+785+545 PAGE=1150x700+350+150
start_client
e2e_client_ready
settle home "$ROWS"
# The space is opened from its first tab's row in the sidebar (picked in the palette it would
# start a new conversation in it).
drive "clickid tab.w-acme-web-t1"
step opened home "$PAGE" "the space did not open"
host_has '"id":"w-acme-web-t1-p1"'

# Split the one pane right with its floating buttons, then the new pane down with its header's.
# (The one pane's floating buttons show nothing until the pointer reaches them: the click waits
# for them to be drawn.)
drive "move 848 496"
step hover-right opened "$GRID_CROP" "the pane's buttons did not show under the pointer"
drive "click 1397 117"
host_has '"direction":"right"'
settle split-right "$GRID_CROP"
drive "move 1100 496"
step hover-down split-right "$GRID_CROP" "the new pane's buttons did not show under the pointer"
drive "click 1392 112"
host_has '"direction":"down"'
settle split-down "$GRID_CROP"

# Drag the divider between the two columns to the left, to about 37 % of the grid.
drive "drag 848 300 700 300"
host_has '"ratio":0\.3[0-9]*,"first":\{"kind":"pane","paneId":"w-acme-web-t1-p1"'
settle divider "$LOWER"

# Close the bottom right pane from its header (a shell: nothing to confirm).
drive "move 1100 650"
step hover-close divider "$LOWER" "the bottom pane's buttons did not show under the pointer"
drive "click 1413 509"
host_has '"panes":\[\{"id":"w-acme-web-t1-p1"[^]]*"id":"w-acme-web-t1-p2"[^]]*\],"layout"'
[ "$(count '"kind":"pane"')" = 2 ] || fail "the closed pane is still on the host"
settle closed "$GRID_CROP"

# Rename the tab by a double click on it.
drive "dclick 302 75"
drive "key ctrl-a
type release
key enter"
host_has '"label":"release"'
# The first pane focused and the pointer away, as a fresh start shows them.
drive "click 500 600
move 120 700"
settle renamed "$GRID_CROP"
before=$(tabs)

exec 3>&-
e2e_stop "$client_pid" "the client"; client_pid=""
start_client
e2e_client_ready
# The root view starts on its home page here; the space is opened again as at first.
settle home-again "$ROWS"
drive "clickid tab.w-acme-web-t1
move 120 700"
same restarted renamed "$GRID_CROP" "the panes did not show as before the restart"
[ "$(tabs)" = "$before" ] || fail "the host's tabs changed across the restart"
echo "workbench: split right and down, divider dragged, pane closed, tab renamed, the same after a restart"
