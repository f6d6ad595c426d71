#!/usr/bin/env bash
# e2e test: labels views_board, timeout 180 s
# End to end, the agent canvas: start against the sample host and open the running agents' canvas
# (the agents listing from the home page's "Working" section, in its canvas view); switch the
# cards to status columns, zoom in with the wheel and pan by dragging the surface; switch to the
# free arrangement, pick the select tool and drag a card elsewhere. After a restart the running
# agents' canvas opens in the free arrangement with the card where it was left. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-canvas \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
stop_client() {
  exec 3>&-
  e2e_stop "$client_pid" "the client"
  client_pid=""
}
# The canvas beside the sidebar (the window sits at 78,48 on the screen), as a pixel digest.
surface() { convert "$out/canvas-$1.png" -crop 1150x680+350+170 +repage -format "%#" info:; }
# step <name> <previous>: the screen after a step, once it differs from the previous step's and
# has stopped moving (a loaded machine may take seconds to draw it; nothing here waits a fixed time).
step() {
  local name=$1 prev=$2 last="" cur="" i
  for i in $(seq 1 100); do
    sleep 0.2
    import -window root "$out/canvas-$name.png"
    cur=$(surface "$name")
    if [ "$cur" != "$(surface "$prev")" ]; then
      [ "$cur" = "$last" ] && return 0
      last=$cur
    fi
  done
  [ -n "$last" ] || fail "$name looks the same as $prev"
}
# settle <name>: the screen once two shots in a row agree.
settle() {
  local last="" cur="" i
  for i in $(seq 1 100); do
    sleep 0.2
    import -window root "$out/canvas-$1.png"
    cur=$(surface "$1")
    [ "$cur" = "$last" ] && return 0
    last=$cur
  done
}
# same <name> <other>: waits until the screen is as <other>'s was.
same() {
  local i
  for i in $(seq 1 100); do
    sleep 0.2
    import -window root "$out/canvas-$1.png"
    [ "$(surface "$1")" = "$(surface "$2")" ] && return 0
  done
  fail "$3"
}

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the home page's "View all" of the working agents, the listing's "Canvas" view, a point of the
# surface and the agent card "Check the bundle size" as the grid places it; the canvas's tools,
# arrangements and "Fit to window" are clicked by their ids.
WORKING_ALL="click 1234 491"
CANVAS="click 1385 31"
SELECT_TOOL="clickid canvas-select"
COLUMNS="clickid canvas-layout-columns"
FREE="clickid canvas-layout-free"
SURFACE_X=844 SURFACE_Y=470
CARD_X=685 CARD_Y=709
FIT="clickid canvas-fit"
# The home page shows the lists the sidebar reads from the host.
home_loaded() {
  for _ in $(seq 1 300); do curl -s "$url/api/test/requests" | grep -qF '"GET /api/conversations' && return 0; sleep 0.1; done
}

start_client
e2e_client_ready
home_loaded
settle home
drive "$WORKING_ALL"
step list home
drive "$CANVAS"
step grid list
drive "$COLUMNS"
step columns grid
drive "cscroll $SURFACE_X $SURFACE_Y 3"
step zoomed columns
drive "drag $SURFACE_X $SURFACE_Y $((SURFACE_X - 200)) $((SURFACE_Y - 120))"
step panned zoomed
drive "$FREE"
step free panned
drive "$SELECT_TOOL"
drive "drag $CARD_X $CARD_Y $((CARD_X - 260)) $((CARD_Y - 420))"
step moved free
# A click on the empty surface clears the selection (a press on the fit button's bar stays the
# bar's), so that the fitted canvas can be compared with the one after the restart.
drive "click 1300 780"
drive "$FIT"
settle fitted
for _ in $(seq 1 50); do grep -q '"all": "free"' "$work/data/vasdel/vasdel-e2e-canvas.canvas.json" 2>/dev/null && break; sleep 0.2; done
grep -q '"all": "free"' "$work/data/vasdel/vasdel-e2e-canvas.canvas.json" || fail "canvas.json keeps no free arrangement for the running agents"
stop_client

# Again: the running agents' canvas opens fitted to the window, with the free arrangement and the
# moved card as they were.
start_client
e2e_client_ready
home_loaded
settle again
drive "$WORKING_ALL"
settle list-again
drive "$CANVAS"
same restarted fitted "after the restart the canvas is not as it was left"
echo "PASS"
