#!/usr/bin/env bash
# e2e test: labels views_notices, timeout 180 s
# End to end, the notices: start against the sample host; the host marks an agent as waiting for
# permission and a card rises in the window's corner; the pointer over it opens it and Allow sends
# the answer, which the host keeps, and the card goes. Then the host holds a message for an agent
# and the inbox badge of its tab counts it; the badge's menu opens the message's dialog, which
# delivers it, and the count drops.
# No window manager runs on the virtual display: the script gives the window the input focus
# itself, so that the window is the active one and notices come as cards.
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host answers"; curl -s "$url/api/test/answers" || true
}

e2e_start_host

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-notices \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen notices
# Screenshots are of the whole display, where the 1440 × 900 window stands centred (80, 50); the
# driver's points are the window's. The corner right of the home page's column, where only a card
# of the notice stack (16 from the window's edges) draws.
CORNER=140x120+1355+805
# The held-message badge of the login-fix space's first tab, in the sidebar; the sidebar's rows;
# the middle of the window, where dialogs open.
BADGE=30x20+274+483 ROWS=230x800+80+100 MIDDLE=700x400+610+360
inbox_has() { curl -s "$url/api/inbox" | tr -d ' \n' | grep -q "$1"; }
post() { curl -sf -X POST -H 'content-type: application/json' -d "$2" "$url$1" >/dev/null || fail "POST $1 failed"; }
answers() { curl -s "$url/api/test/answers"; }

e2e_client_ready
drive "move 700 30"
x_focus client
settle start "$ROWS"

# conv-4 is a terminal agent of the infra space that sits idle: now it asks for a permission. Its
# answer goes to the tab it runs in.
post /api/test/agents/conv-4/wait '{"kind":"permission","summary":"Apply the cluster upgrade"}'
step card start "$CORNER" "no card rose in the corner"
# The pointer over the card opens it; Allow sits at its bottom-left.
drive "move 1200 820"
step open card "$CORNER" "the card did not open under the pointer"
drive "click 1102 857"
for _ in $(seq 1 50); do answers | grep -q '"tab":"w-acme-infra-k8s-upgrade-t1","key":"1"' && break; sleep 0.1; done
answers | grep -q '"tab":"w-acme-infra-k8s-upgrade-t1","key":"1"' || fail "the host did not receive Allow"
drive "move 700 30"
same answered start "$CORNER" "the card did not go"


# The host holds a message for the login-fix conversation: its tab shows the count.
post /api/test/inbox '{"to":"conv-1","text":"Rate limits land after your fix."}'
inbox_has '"id":"inbox-conv-1"' || fail "the host holds no message"
step held answered "$BADGE" "no badge counts the held message" 20
# The badge opens the menu of held messages; its row opens the message, whose "Deliver now" hands
# it over, and the count goes.
drive "click 209 443"
step menu held "$ROWS" "the badge's menu did not open"
drive "click 320 497"
step dialog menu "$MIDDLE" "the held message's dialog did not open"
drive "click 959 503"
for _ in $(seq 1 50); do inbox_has '"id":"inbox-conv-1"' || break; sleep 0.1; done
inbox_has '"id":"inbox-conv-1"' && fail "the held message was not delivered"
drive "move 700 30"
step delivered held "$BADGE" "the badge still counts the delivered message" 20

echo "notices: a waiting agent's card rose, Allow reached the host and the card went; a held message was counted and delivered"
