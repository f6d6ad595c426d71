#!/usr/bin/env bash
# e2e test: labels views_running, timeout 120 s
# End to end, what runs against the sample host: the Run tab lists the spaces' processes,
# containers and builds; a process stopped from its row's menu (after the question) leaves the
# host's listing and its row changes; then the heavy queue dialog lists the running and waiting
# commands, and a waiting one taken out of the queue leaves the host's queue and the dialog.
# Every step waits for the host or the screen; nothing waits a fixed time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
running() { curl -s "$url/api/running?workspace=w-acme" | tr -d ' \n'; }
heavy() { curl -s "$url/api/heavy" | python3 -c 'import json, sys; print(" ".join(c["id"] for c in json.load(sys.stdin)["commands"]))'; }
asked() { curl -s "$url/api/test/requests" | grep -c "$1" || true; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-running \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
# The sidebar's column of the screen (the window sits at 78,48), and the dialog's middle.
sidebar_area=250x800+80+100
dialog_area=640x600+480+200
e2e_screen running "$sidebar_area"

drive "resize 1440 950"
until_matches 'GET /api/running' "the client never asked for what runs" curl -s "$url/api/test/requests"
settle start
clicks "clickid tab-Run"
step run start "" "the Run tab did not show"
clicks "rclickid tree-row.run-p-42100"
step process-menu run "" "the process row's menu did not open"
clicks "clickid menu-row-Stop process"
step process-confirm process-menu "$dialog_area" "the stop question did not show"
[ "$(asked "POST /api/running/processes/42100/stop")" = 0 ] || fail "the stop went out before it was confirmed"
clicks "clickid confirm-ok"
for _ in $(seq 1 100); do [[ "$(running)" != *'"pid":42100'* ]] && break; sleep 0.1; done
[[ "$(running)" != *'"pid":42100'* ]] || fail "the host still lists the stopped process"
[ "$(asked "POST /api/running/processes/42100/stop")" = 1 ] || fail "the host was not asked once to stop the process"
step process-stopped run "" "the stopped process's row is still shown"
# The heavy queue: the footer's indicator opens the dialog.
[[ " $(heavy) " == *" w-acme-2 "* ]] || fail "the sample's heavy queue is not as expected: $(heavy)"
clicks "clickid heavy-queue"
step heavy process-stopped "$dialog_area" "the heavy queue dialog did not open"
# The first waiting command (the web space's, by hand): its stop button asks, then takes it out.
clicks "clickid heavy-stop-w-acme-2"
step heavy-confirm heavy "$dialog_area" "the dequeue question did not show"
[ "$(asked "POST /api/heavy/w-acme-2/stop")" = 0 ] || fail "the command left the queue before it was confirmed"
clicks "clickid confirm-ok"
for _ in $(seq 1 100); do [[ " $(heavy) " != *" w-acme-2 "* ]] && break; sleep 0.1; done
[[ " $(heavy) " != *" w-acme-2 "* ]] || fail "the host still queues the removed command: $(heavy)"
step heavy-removed heavy "$dialog_area" "the removed command's row is still shown"
echo "running: the Run tab listed what runs, a process stopped from its menu left the host's listing and its row; the heavy queue dialog listed the queue and a waiting command left it on the host and in the dialog"
