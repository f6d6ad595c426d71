#!/usr/bin/env bash
# e2e test: labels views_issues, timeout 150 s
# End to end, the issues page: start against the sample host and open the issues page; group by
# status on the board, filter by a label chip, drag an issue to another status column (the host
# records it), save the view under a name; start the client again: the saved view is listed and
# shows the same issues. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host
issue() { curl -s "$url/api/issues/$1" | tr -d ' \n'; }
session() { cat "$work"/data/vasdel/*.json 2>/dev/null | tr -d ' \n' || true; }
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-issues \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  exec 3>"$work/driver"
}
shot() { sleep "${2:-0.8}"; import -window root "$out/issues-$1.png"; }

start_client
drive "wait 10"
sleep 2
drive "key g
key i"
shot opened 1.5
drive "click 1285 31"
shot board
drive "click 1299 76"
shot filter-menu
drive "move 1242 165
wait 400"
shot label-menu
drive "move 1022 256
wait 200
click 1022 256"
shot filtered
drive "drag 678 344 429 528"
shot dragged
moved() { grep -q '"status":"in_review"' <<<"$(issue w-acme-issue-8)"; }
for _ in $(seq 1 50); do moved && break; sleep 0.1; done
moved || fail "the host did not get the move: $(issue w-acme-issue-8)"
drive "click 1375 118"
shot prompt
drive "type Bugs on the board
key enter"
shot saved 1.2
for _ in $(seq 1 50); do grep -rqs 'Bugs on the board' "$work/data" && break; sleep 0.1; done
grep -rqs 'Bugs on the board' "$work/data" || fail "the session does not keep the saved view"
# The board, as a pixel digest: the same issues show after a restart.
board() { convert "$out/issues-$1.png" -crop 1150x680+352+196 +repage -format "%#" info:; }

kill "$client_pid"; wait "$client_pid" 2>/dev/null || true; client_pid=""
exec 3>&-
start_client
drive "wait 10"
shot restarted 2.5
saved_session=$(session)
grep -q '"kind":"issues","view":"v[0-9]' <<<"$saved_session" || fail "the session does not show the saved view: $saved_session"
[ "$(board restarted)" = "$(board saved)" ] || fail "the saved view does not show the same issues after a restart"
echo "issues: board by status, label filter, drag to another status, saved view kept over a restart"
