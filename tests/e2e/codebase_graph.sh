#!/usr/bin/env bash
# End to end, the codebase graph: start against the sample host and open the web repository's
# overview from its row in the sidebar, then its graph; switch through the treemap, the
# dependency graph and the architecture diagram; search a file, choose it and open it: the host
# has a new tab with the file's pane. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-codebase \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.8}"; import -window root "$out/codebase-$1.png"; }
# The page beside the sidebar (the window sits at 78,48 on the screen), as a pixel digest.
page() { convert "$out/codebase-$1.png" -crop 1150x700+350+150 +repage -format "%#" info:; }
changed() { [ "$(page "$1")" != "$(page "$2")" ] || fail "$2 looks the same as $1"; }
tabs() { curl -s "$url/api/spaces/w-acme-web/tabs" | tr -d ' \n'; }

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the web repository's row and its overview button (shown while the row is hovered), the graph
# view in the page header, the graph's mode switch, its search field and the file panel's
# "Open file".
WEB_ROW="move 120 647"
OVERVIEW="click 218 647"
GRAPH="click 1388 31"
TREEMAP="click 314 82"
DEPENDENCIES="click 398 82"
ARCHITECTURE="click 493 82"
SEARCH="click 1281 82"
OPEN_FILE="click 1198 182"

drive "wait 10"
shot start 2
drive "$WEB_ROW"
sleep 0.4
drive "$OVERVIEW"
shot overview 2
drive "$GRAPH"
shot treemap 2
changed overview treemap
drive "$DEPENDENCIES"
shot dependencies 2
changed treemap dependencies
drive "$ARCHITECTURE"
shot architecture 2
changed dependencies architecture
drive "$TREEMAP"
shot treemap-again 1.5
drive "$SEARCH"
drive "type useTheme"
shot search 1.5
changed treemap-again search
drive "key enter"
shot chosen 1.5
changed search chosen
before=$(tabs)
echo "$before" | grep -q 'useTheme.ts' && fail "the file was open before"
drive "$OPEN_FILE"
for _ in $(seq 1 50); do tabs | grep -q '"path":"/home/dana/src/web/src/hooks/useTheme.ts"' && break; sleep 0.1; done
tabs | grep -q 'src/hooks/useTheme.ts' || fail "no pane of the file on the host: $(tabs | head -c 400)"
shot opened 1.5
echo "PASS"
