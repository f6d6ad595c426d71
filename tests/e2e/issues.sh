#!/usr/bin/env bash
# e2e test: labels views_issues, timeout 150 s
# End to end, the issues page: start against the sample host and open the issues page; group by
# status from the Display menu, switch to the board, filter by the "bug" label chip, drag an issue
# to another status column (the host records it), save the view under a name; start the client
# again: the saved view is listed and shows the same issues. Screenshots of each step go to the
# output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host issue"; curl -s "$url/api/issues/w-acme-issue-8" || true
}

e2e_start_host
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-issues \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
issue() { curl -s "$url/api/issues/$1" | tr -d ' \n'; }
# The session files without their white space (names lose theirs too).
session() { cat "$work"/data/vasdel/*.json 2>/dev/null | tr -d ' \n' || true; }
# The page beside the sidebar (the window sits at 78,48): what each step compares.
e2e_screen issues 1160x890+348+52

start_client
e2e_client_ready
settle start
drive "key g
key i"
step opened start "" "the issues page did not open"

# Group by status from the Display menu, then the board.
clicks "clickid issues-display"
step display opened "" "the Display menu did not open"
clicks "clickid menu-row-Grouping"
step grouping display "" "the Grouping entries did not open"
clicks "clickid menu-row-Status"
step grouped grouping "" "the Display menu did not close"
until_matches '"grouping":"status"' "the session does not keep the grouping" session
clicks "clickid issues-layout-board"
step board grouped "" "the board did not show"

# A label chip: the Filter menu's Label entries, then "bug".
clicks "clickid issues-filter"
step filter-menu board "" "the Filter menu did not open"
clicks "clickid menu-row-Label"
step label-menu filter-menu "" "the Label entries did not open"
clicks "clickid menu-row-bug"
step filtered label-menu "" "the label filter did not apply"
until_matches '"field":"label","op":"is","values":\["w-acme-bug"\]' "the session does not keep the label chip" session

# ACM-8 (todo, a bug) onto the "In review" column: the host stores its new status.
clicks "dragid issue-card-status:todo/w-acme-issue-8 issues-column-frame-status:in_review"
step dragged filtered "" "the card did not move"
until_matches '"status":"in_review"' "the host did not get the move" issue w-acme-issue-8

# Save the view under a name; the pointer then rests on the board's free space, where nothing
# shows a hover that a restarted window would not.
clicks "clickid issues-save"
step prompt dragged "" "the save prompt did not open"
drive "key ctrl-a
type Bugs on the board
key enter
move 1300 700"
step saved prompt "" "the saved view did not open"
until_matches '"name":"Bugsontheboard"' "the session does not keep the saved view" session
until_matches '"kind":"issues","view":"v[0-9]' "the session does not show the saved view" session

# Start again: the saved view is listed, open, and shows the same issues.
e2e_stop "$client_pid" "the client"; client_pid=""
exec 3>&-
start_client
e2e_client_ready
same restarted saved "" "the saved view does not show the same issues after a restart"
clicks "clickid issues-view-bugs-on-the-board"
same reopened saved "" "the listed view does not show the same issues"
echo "issues: grouped by status, board, label chip, drag to another status, saved view kept over a restart"
