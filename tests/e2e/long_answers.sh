#!/usr/bin/env bash
# e2e test: labels views_issues views_checks, timeout 420 s
# End to end, answers longer than one whole answer may be (32 MiB), read as they arrive: a
# workspace of 91,000 issues (`vasdel-test-host --scale 6500 --scale-only issues`, a 41 MB answer)
# opens on the issues page with its rows, and a failed job's log of 300,000 lines (`--long-log`,
# 57 MB) opens in the checks pane and scrolls; then both again at the window's minimum width of
# 760 px. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

# The host builds its records before it prints its address (a loaded machine takes it a minute
# or more): both answers are there at once.
"$host" --seed "$seed" --scale 6500 --scale-only issues --long-log 300000 >"$work/host.txt" 2>/dev/null &
host_pid=$!
for _ in $(seq 1 1800); do [ -s "$work/host.txt" ] && break; kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
[ -s "$work/host.txt" ] || fail "the sample host did not start within 180 s"
url=$(head -n 1 "$work/host.txt")
until_matches '"ACM-9' "the host does not serve the copied issues" curl -s "$url/api/issues?workspace=w-acme"

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-long-answers \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
# The window (it sits at 78,48 on the screen); the steps compare its page, right of the sidebar.
e2e_screen long 1150x700+350+150

asked() { until_matches "$1" "the client never asked for $2" curl -s "$url/api/test/requests"; }
asked 'GET /api/issues\?workspace=w-acme' "the workspace's issues"
opened start
drive "key g
key i"
step issues start "" "the issues page did not open on the long answer"

# The sidebar's requests, request #100, its checks: the failed job's long log is open.
drive "click 167 69"
step pulls issues 280x700+80+120 "the sidebar's pull requests did not show"
drive "click 118 298"
step request pulls "" "request #100 did not open"
drive "click 1362 157"
asked 'GET /api/spaces/[^ ]*/pull-requests/100/checks/jobs/71001/log' "the failed job's log"
step checks request "" "the checks pane did not show the failed job"
# The first wheel turn may come while the log is still being read (then the change is the log
# showing); the second comes once it has shown, and moves it on.
drive "pscroll 900 600 -400000"
step log checks "" "the long log did not show"
drive "pscroll 900 600 -400000"
step log-scrolled log "" "the long log did not scroll"

# At the minimum width both are laid out anew.
drive "resize 760 900"
step narrow log-scrolled 680x700+80+150 "the window did not take the minimum width"
drive "key g
key i"
step narrow-issues narrow 680x700+80+150 "the issues page did not show at 760 px"
echo "long answers: 91,000 issues and a 300,000-line log open and scroll, at 1440 px and at 760 px"
