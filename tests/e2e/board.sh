#!/usr/bin/env bash
# e2e test: labels views_board, timeout 180 s
# End to end, the agents board: start against the sample host, open the agents listing from the
# home page's "Working" section and switch it to the board; drag an issue from Backlog onto a card
# of Todo: the host keeps the issue in Todo (the board shows the move with its owner's next
# refresh). Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
issue() { curl -s "$url/api/issues/$1" | tr -d ' \n'; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-board \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
# The page beside the sidebar (the window sits at 78,48 on the screen).
e2e_screen board 1150x680+350+170

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the home page's "View all" of the working agents, the listing's "Kanban" view, the first card
# of Backlog (ACM-7) and the second card of Todo (ACM-14).
WORKING_ALL="click 1234 491"
KANBAN="click 1307 31"
BACKLOG_FIRST_X=406 BACKLOG_FIRST_Y=178
TODO_SECOND_X=668 TODO_SECOND_Y=261

[ "$(issue w-acme-issue-7 | grep -c '"status":"backlog"')" = 1 ] || fail "ACM-7 does not start in the backlog"
e2e_client_ready
# The home page shows the lists the sidebar reads from the host.
for _ in $(seq 1 300); do curl -s "$url/api/test/requests" | grep -qF '"GET /api/conversations' && break; sleep 0.1; done
settle home
drive "$WORKING_ALL"
step agents home
drive "$KANBAN"
step board agents
drive "drag $BACKLOG_FIRST_X $BACKLOG_FIRST_Y $TODO_SECOND_X $TODO_SECOND_Y"
for _ in $(seq 1 60); do
  issue w-acme-issue-7 | grep -q '"status":"todo"' && break
  sleep 0.1
done
issue w-acme-issue-7 | grep -q '"status":"todo"' || fail "the host did not get the move: $(issue w-acme-issue-7)"
snap moved
echo "PASS"
