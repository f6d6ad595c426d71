#!/usr/bin/env bash
# e2e test: labels views_terminal, timeout 180 s
# End to end, the terminal: start against the sample host and open a space's shell pane; type
# `echo hello` and Enter: the shell prints hello and the pane paints it; run a command printing
# 20 MB: a key pressed during the flood reaches the shell while the flood still runs; leave the
# space and come back, then restart the client: the pane shows its last lines again, once; select
# a word by a double click, copy it and paste it back. Screenshots of each step go to the output
# folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
pane=w-acme-web-t1-p1
fail_dumps() {
  echo "--- host terminal"; terminal | head -c 3000 || true; echo
}

e2e_start_host

# The host's record of the pane's shell: its output count, its last output and the input it got.
terminal() {
  curl -s "$url/test/terminals" | python3 -c '
import json, sys
for t in json.load(sys.stdin):
    if t["path"].startswith("/api/panes/'"$pane"'/"):
        print(json.dumps(t))
'
}
field() { terminal | python3 -c 'import json, sys; t = json.loads(sys.stdin.read() or "{}"); v = '"$1"'; print(int(v) if isinstance(v, float) else v)'; }
# Waits until a Python test on the terminal record `t` holds.
until_host() {
  for _ in $(seq 1 100); do
    [ "$(field "bool($1)" 2>/dev/null)" = True ] && return 0
    sleep 0.1
  done
  fail "the host's terminal never showed: $2"
}

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-terminal \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
e2e_screen terminal

# Where things are in the 1440 × 900 window (from its screenshots): the sidebar row of the web
# space's first tab; the middle of the pane's first terminal row, its first cell and the cell
# size.
TAB_ROW="tab.w-acme-web-t1"
ROW0_Y=121 X0=274 LINE=20 CELL=9
# The pane's text area in the screenshots (the window stands at 79, 49 on the screen), the pane's
# header and the cursor's line left out; the sidebar's rows.
SCREEN_CROP=1160x780+347+152 SIDEBAR=230x800+80+100

start_client
e2e_client_ready
settle home "$SIDEBAR"
drive "clickid $TAB_ROW"
until_host 't.get("outputBytes", 0) > 0' "a prompt"
# Focus the terminal by a click in it, then type.
drive "click 700 600
type echo hello
key enter"
until_host '"\nhello" in t["tail"].replace("\r", "")' "the output of echo hello"
snap hello

# A flood of 20 MB; a key typed while it runs reaches the shell before the flood ends.
before=$(field 't["outputBytes"]')
drive "type seq 1 2500000 ; echo flood-end
key enter"
until_host 't["outputBytes"] > '"$before"' + 200000' "the flood starting"
start_ms=$(date +%s%3N)
drive "type x"
answered_ms=$(( $(date +%s%3N) - start_ms ))
[ "$answered_ms" -lt 2000 ] || fail "the window took ${answered_ms} ms to take a key during the flood"
until_host 'any(i["text"] == "x" for i in t["inputs"])' "the key typed during the flood"
at=$(field '[i["atOutputBytes"] for i in t["inputs"] if i["text"] == "x"][0]')
until_host '"flood-end" in t["tail"]' "the end of the flood"
total=$(field 't["outputBytes"]')
[ "$at" -lt "$total" ] || fail "the key reached the shell only after the flood ($at of $total bytes)"
# The typed x is still on the prompt's line: clear it.
drive "key backspace"

# Leave the space for the home page and come back: the pane shows the same screen.
drive "move 1000 300"
settle before-leaving "$SCREEN_CROP"
drive "click 120 113"
step left before-leaving "$SCREEN_CROP" "the home page did not open"
drive "clickid $TAB_ROW
move 1000 300"
same back before-leaving "$SCREEN_CROP" "the pane shows another screen after coming back"

# Restart the client: the pane attaches again and shows the same last lines.
exec 3>&-
e2e_stop "$client_pid" "the client"; client_pid=""
start_client
e2e_client_ready
settle home-again "$SIDEBAR"
drive "clickid $TAB_ROW
move 1000 300"
same restarted before-leaving "$SCREEN_CROP" "the pane shows another screen after a restart"

# Select a word by a double click, copy it and paste it back: on a cleared screen the word is on
# the first row.
drive "click 700 600
type clear; echo pasteme
key enter"
until_host '"pasteme\n$" in t["tail"].replace("\r", "")' "the output of echo pasteme"
step pasteme-printed restarted "$SCREEN_CROP" "the cleared screen with pasteme was not painted"
drive "dclick $((X0 + 3 * CELL)) $ROW0_Y"
step selected pasteme-printed "$SCREEN_CROP" "the double click selected nothing"
drive "key ctrl-shift-c
key ctrl-shift-v"
until_host 'any(i["text"] == "pasteme" for i in t["inputs"])' "the pasted word"
snap pasted
echo "terminal: echo painted, a key taken during a 20 MB flood, the same screen after leaving and after a restart, a double-clicked word pasted back"
