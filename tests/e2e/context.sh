#!/usr/bin/env bash
# e2e test: labels views_context, timeout 120 s
# End to end, the context panel: start against the sample host and open the login-fix space from
# its agent's tab; open the context panel: the agent's status, branch and last action show in the
# workbench's details column beside it; hide and show the column from the tab bar (kept in the
# layout); focus the shell pane beside it: the column goes and the panel follows (no agent there,
# only the space's files); focus the agent again: its details come back. Switch the panel to the Codebase
# view and back to the Library view (the choice is kept in the layout), search the library and
# open a file from it: the host gets a pane showing that file beside the agent. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
space=w-acme-api-login-fix
fail_dumps() {
  echo "--- layout"; layout || true
}

e2e_start_host
tabs() { curl -s "$url/api/spaces/$space/tabs" | tr -d ' \n'; }
layout() { cat "$work"/data/*/*layout.json 2>/dev/null | tr -d ' \n'; }
# Waits for the saved layout to match a pattern
layout_has() { until_matches "$1" "the saved layout does not match $1" layout; }
# Waits for the host's tabs of the space to match a pattern
host_has() { until_matches "$1" "the host's tabs do not match $1" tabs; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-context \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen context

# Where things are on the screen (found from its screenshots): with the context panel open, the
# workbench's agent details column sits left of it, from x 995; the panel column from x 1262.
DETAILS_CROP=250x420+998+150
# The sidebar's rows, the page's header and the panel column.
ROWS=230x800+80+100 HEADER=1170x55+345+52 PANEL=260x890+1258+52
pane=pane-header-w-acme-api-login-fix-t1
e2e_client_ready
settle start "$ROWS"
drive "clickid tab.w-acme-api-login-fix-t1"
step opened start "$HEADER" "the agent's tab did not open"
drive "clickid context-toggle"
layout_has '"context_open":true'
step agent opened "$DETAILS_CROP" "the panel did not open"

# The details column hides from the tab bar's toggle, kept in the layout at once, and comes back.
drive "clickid toggle-details"
layout_has '"details_open":false'
step hidden agent "$DETAILS_CROP" "the agent's details did not hide"
drive "clickid toggle-details"
layout_has '"details_open":true'
same shown-again agent "$DETAILS_CROP" "the agent's details did not come back from the toggle"

# The shell pane: no agent there, so the details column goes and the library with it.
drive "clickid ${pane}-p2"
step shell agent "$PANEL" "the panel did not follow the focus to the shell pane"
# Back to the agent's chat: its details again.
drive "clickid ${pane}-p1"
same agent-again agent "$DETAILS_CROP" "the agent's details did not come back"

# The Codebase view and back to the Library view; the choice reaches the layout file.
drive "clickid panel-tab-codebase"
layout_has '"agent_panel_tab":"codebase"'
step codebase agent-again "$PANEL" "the Codebase view did not show"
drive "clickid panel-tab-library"
layout_has '"agent_panel_tab":"library"'
step library codebase "$PANEL" "the Library view did not come back"

# Search the library and open the file found: the host shows it in a new pane of the agent's tab.
[ "$(tabs | grep -o '"name":"login.ts"' | wc -l)" = 0 ] || fail "the file was open before the test"
drive "clickid library-search"
drive "type login.ts"
step search library "$PANEL" "the library's search showed nothing"
drive "key enter"
host_has '"file":\{"path":"/home/dana/src/api/.worktrees/login-fix/src/login.ts","name":"login.ts"\}'
drive "move 120 700"
snap file-open
echo "context: the panel shows the agent, follows the focus, switches views and opens a library file"
