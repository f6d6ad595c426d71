#!/usr/bin/env bash
# e2e test: labels views_running, timeout 120 s
# End to end, what runs against the sample host: the Run tab lists the spaces' processes,
# containers and builds; a process stopped from its row's menu (after the question) leaves the
# host's listing and its row changes; then the heavy queue dialog lists the running and waiting
# commands, and a waiting one taken out of the queue leaves the host's queue and the dialog.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host
running() { curl -s "$url/api/running?workspace=w-acme" | tr -d ' \n'; }
heavy() { curl -s "$url/api/heavy" | python3 -c 'import json, sys; print(" ".join(c["id"] for c in json.load(sys.stdin)["commands"]))'; }
asked() { curl -s "$url/api/test/requests" | grep -c "$1" || true; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-running \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.8}"; import -window root "$out/running-$1.png"; }
# The sidebar's column of the screen (the window sits at 78,48), as a pixel digest.
rows() { convert "$out/running-$1.png" -crop 250x800+80+100 +repage -format "%#" info:; }
# The dialog's middle of the screen, as a pixel digest.
middle() { convert "$out/running-$1.png" -crop 640x600+480+200 +repage -format "%#" info:; }

drive "resize 1440 950
wait 10"
shot start 2
drive "click 194 70"
shot run 1.5
[ "$(rows run)" != "$(rows start)" ] || fail "the Run tab did not show"
drive "rclick 110 365"
shot process-menu
drive "click 184 605"
shot process-confirm
[ "$(asked "POST /api/running/processes/42100/stop")" = 0 ] || fail "the stop went out before it was confirmed"
drive "click 884 512"
for _ in $(seq 1 50); do [[ "$(running)" != *'"pid":42100'* ]] && break; sleep 0.1; done
[[ "$(running)" != *'"pid":42100'* ]] || fail "the host still lists the stopped process"
[ "$(asked "POST /api/running/processes/42100/stop")" = 1 ] || fail "the host was not asked once to stop the process"
shot process-stopped 1.2
[ "$(rows process-stopped)" != "$(rows run)" ] || fail "the stopped process's row is still shown"
# The heavy queue: the footer's indicator opens the dialog.
[[ " $(heavy) " == *" w-acme-2 "* ]] || fail "the sample's heavy queue is not as expected: $(heavy)"
drive "click 238 926"
shot heavy 1.2
[ "$(middle heavy)" != "$(middle process-stopped)" ] || fail "the heavy queue dialog did not open"
# The first waiting command (the web space's, by hand): its stop button asks, then takes it out.
drive "click 994 506"
shot heavy-confirm
[ "$(asked "POST /api/heavy/w-acme-2/stop")" = 0 ] || fail "the command left the queue before it was confirmed"
drive "click 884 512"
for _ in $(seq 1 50); do [[ " $(heavy) " != *" w-acme-2 "* ]] && break; sleep 0.1; done
[[ " $(heavy) " != *" w-acme-2 "* ]] || fail "the host still queues the removed command: $(heavy)"
shot heavy-removed 1.5
[ "$(middle heavy-removed)" != "$(middle heavy)" ] || fail "the removed command's row is still shown"
echo "running: the Run tab listed what runs, a process stopped from its menu left the host's listing and its row; the heavy queue dialog listed the queue and a waiting command left it on the host and in the dialog"
