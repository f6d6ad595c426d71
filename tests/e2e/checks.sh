#!/usr/bin/env bash
# End to end, the checks pane and the file view: start against the sample host and open the
# failing request #100 from the sidebar's requests, then its checks; the failed job's log is open.
# Search a word and press Enter to jump to its first hit; re-run the failed jobs: the host records
# the re-run. Then open the space's README from the sidebar, edit it and save with ctrl-s: the
# host's file has the change. Change the file on the host, type again and save: the client asks
# whether to overwrite the changed file. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-checks \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open

shot() { import -window root "$out/checks-$1.png"; }
# A part of the screen as a pixel digest: width, height, left, top (screen coordinates).
part() { convert "$out/checks-$1.png" -crop "$2" +repage -format "%#" info:; }
changed() { [ "$(part "$1" "$3")" != "$(part "$2" "$3")" ] || fail "$2 looks the same as $1 ($3)"; }
# Takes the shot `$1` once the screen (or the part `$2`) has stopped changing (a loaded machine
# draws late), at most 15 s.
settled() {
  local last="" now
  for _ in $(seq 1 75); do
    shot "$1"
    now=$(part "$1" "${2:-$PAGE}")
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.2
  done
}
# Takes the shot `$1` once the part `$3` differs from shot `$2`'s and has stopped changing.
moved_on() {
  for _ in $(seq 1 75); do
    shot "$1"
    [ "$(part "$1" "$3")" != "$(part "$2" "$3")" ] && { settled "$1" "$3"; return 0; }
    sleep 0.2
  done
  fail "$1 looks the same as $2 ($3)"
}
PAGE=1150x700+350+150
SIDEBAR=280x700+80+120
SEARCH=220x40+970+225
CENTER=520x160+530+420

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the sidebar's requests and spaces tabs, request #100's row, the page's checks indicator, the
# log search and the re-run button, the README row of the login-fix space and the file's Edit
# (left of the preview tab's Keep open).
PULLS_TAB="click 167 69"
SPACES_TAB="click 43 69"
REQUEST_ROW="click 118 298"
CHECKS="click 1362 157"
SEARCH_FIELD="click 1005 199"
RERUN="click 1198 199"
README_ROW="clickid tab.w-acme-api-login-fix-t3"
EDIT="click 1272 125"

e2e_client_ready
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settled start $SIDEBAR
drive "$PULLS_TAB"
moved_on pulls start $SIDEBAR
drive "$REQUEST_ROW"
settled request
drive "$CHECKS"
settled checks
changed request checks $PAGE

# The log search: its count shows and Enter moves to the first hit.
drive "$SEARCH_FIELD"
drive "type timeout"
settled searched
changed checks searched $SEARCH
drive "key enter"
settled jumped
changed searched jumped $SEARCH

drive "$RERUN"
for _ in $(seq 1 50); do curl -s "$url/api/check-reruns" | grep -q 'w-acme-api/100/9100' && break; sleep 0.1; done
curl -s "$url/api/check-reruns" | grep -q 'w-acme-api/100/9100' || fail "the host did not get the re-run: $(curl -s "$url/api/check-reruns")"
settled rerun

# The file: edit, save, and the host has the change.
pane=w-acme-api-login-fix-t3-p1
source_text() { curl -s "$url/api/panes/$pane/file/source"; }
settled before-spaces $SIDEBAR
drive "$SPACES_TAB"
moved_on spaces before-spaces $SIDEBAR
drive "$README_ROW"
settled file
drive "$EDIT"
settled editing
changed file editing $PAGE
drive "type Hello "
drive "key ctrl-s"
for _ in $(seq 1 50); do source_text | grep -q '"text":"Hello # api' && break; sleep 0.1; done
source_text | grep -q '"text":"Hello # api' || fail "the host's file does not have the change: $(source_text)"
settled saved

# Someone else writes the file; the next save is refused and the client asks before overwriting.
curl -s -X PUT -H 'Content-Type: application/json' \
  -d '{"text":"# api\n\nChanged by an agent.\n","path":"/home/dana/src/api/.worktrees/login-fix/README.md","baseMtimeMs":null,"force":true}' \
  "$url/api/panes/$pane/file" >/dev/null
drive "type more "
drive "key ctrl-s"
settled conflict
changed saved conflict $CENTER
source_text | grep -q 'Changed by an agent' || fail "the refused save changed the file: $(source_text)"
echo "PASS"
