#!/usr/bin/env bash
# e2e test: labels views_onboarding, timeout 180 s
# End to end, the first start: against the sample host with a data folder that has never been
# used, the window opens on the onboarding; Enter walks the eight steps (the welcome, the use, the
# machine check, the workspace, the agents at once, the look, the phone, the last step); the last
# Enter ends it: the marker file holds "1\n", the agent limit reached the host, the phone offer was
# withdrawn, and the next start opens on the pages. Screenshots of each step go to the output
# folder.
set -euo pipefail
e2e_first_run=1
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
marker="$work/data/vasdel/vasdel-e2e-onboarding.onboarded"

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-onboarding \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
e2e_screen onboarding 900x120+350+150
# The heading's strip and the footer's step bars, as pixel digests.
heading() { convert "$out/onboarding-$1.png" -crop 900x120+350+150 +repage -format "%#" info:; }

start_client
e2e_client_ready
settle 0-welcome
[ ! -e "$marker" ] || fail "the marker exists before the onboarding ended"
previous=0-welcome
for step in 1-usage 2-check 3-workspace 4-capacity 5-appearance 6-phone 7-ready; do
  drive "key enter"
  step "$step" "$previous"
  [ "$(heading "$step")" != "$(heading "$previous")" ] || fail "Enter did not move on to $step"
  [ ! -e "$marker" ] || fail "the marker was written before the last step ($step)"
  previous=$step
done
offers=$(curl -s "$url/api/pairing-offers")
echo "$offers" | grep -q '"code"' || fail "the phone step made no pairing offer: $offers"
drive "key enter"
step done 7-ready
for _ in $(seq 1 40); do [ -e "$marker" ] && break; sleep 0.1; done
[ -e "$marker" ] || fail "finishing wrote no marker"
[ "$(od -An -c "$marker" | tr -d ' ')" = '1\n' ] || fail "the marker holds $(od -An -c "$marker")"
# Continue on the agents step kept the machine's suggestion: sent as null.
prefs=$(curl -s "$url/api/preferences")
echo "$prefs" | grep -q '"customAgentLimit":false' || fail "the agent limit did not reach the host: $prefs"
for _ in $(seq 1 40); do [ "$(curl -s "$url/api/pairing-offers")" = "[]" ] && break; sleep 0.1; done
[ "$(curl -s "$url/api/pairing-offers")" = "[]" ] || fail "the pairing offer was not withdrawn"
[ "$(heading done)" != "$(heading 7-ready)" ] || fail "the onboarding stayed on screen"

# The next start opens on the pages.
e2e_stop "$client_pid" "the client"
exec 3>&-
start_client
e2e_client_ready
opened again
[ "$(heading again)" != "$(heading 0-welcome)" ] || fail "the onboarding showed again after it ended"
echo "onboarding e2e passed"
