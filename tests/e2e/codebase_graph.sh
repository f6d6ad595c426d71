#!/usr/bin/env bash
# End to end, the codebase graph: start against the sample host and open the web repository's
# overview from its row in the sidebar, then its graph; switch through the treemap, the
# dependency graph and the architecture diagram; search a file, choose it and open it: the host
# has a new tab with the file's pane. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-codebase \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
# The page beside the sidebar (the window sits at 78,48 on the screen).
e2e_screen codebase 1150x700+350+150
tabs() { curl -s "$url/api/spaces/w-acme-web/tabs" | tr -d ' \n'; }

# The web repository's row is hovered to show its overview button (window coordinates of the
# 1440 × 900 window); everything else is clicked by its element id.
WEB_ROW="move 120 647"

e2e_client_ready
settle start
drive "$WEB_ROW"
drive "clickid space-overview.w-acme-web"
step overview start
drive "clickid overview-view-graph"
step treemap overview
drive "clickid codebase-mode-1"
step dependencies treemap
drive "clickid codebase-mode-2"
step architecture dependencies
drive "clickid codebase-mode-0"
step treemap-again architecture
drive "clickid codebase-search"
drive "type useTheme"
step search treemap-again
drive "key enter"
step chosen search
tabs | grep -q 'useTheme.ts' && fail "the file was open before"
drive "clickid codebase-file-open"
until_matches '"path":"/home/dana/src/web/src/hooks/useTheme.ts"' "no pane of the file on the host" tabs
step opened chosen
echo "PASS"
