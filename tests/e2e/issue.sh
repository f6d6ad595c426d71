#!/usr/bin/env bash
# e2e test: labels views_issue, timeout 150 s
# End to end, the issue page: start against the sample host; open ACM-2 from the command palette,
# change its title, type a line at the end of its description and close the page at once: the
# host has both; add a label from the properties in the context column and a comment; create a new issue from
# the form; start an agent on it: the host records the agent with the issue, and its tab opens.
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host issue"; curl -s "$url/api/issues/w-acme-issue-2" || true
}

e2e_start_host

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-issue \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen issue
issue() { curl -s "$url/api/issues/$1" | tr -d '\n'; }
waits_for() {  # a condition, then what failed
  for _ in $(seq 1 80); do eval "$1" && return 0; sleep 0.1; done
  fail "$2"
}

e2e_client_ready
# The palette finds ACM-2 only once the client has the workspace's issues: on a loaded machine
# that is well after the first frame.
for _ in $(seq 1 300); do curl -s "$url/api/test/requests" | grep -qF '"GET /api/issues' && break; sleep 0.1; done
settle start
drive "key ctrl-k"
step find start "" "the palette did not open"
drive "type ACM-2"
step palette find "" "the palette did not show what was typed"
drive "key enter"
step opened palette
# The driver's points are the window's. The title: at its end, " on Safari"; then a line after
# the description's last one; then the Home page at once, before the autosave's 400 ms.
drive "click 560 111"
drive "key end"
drive "type  on Safari"
drive "click 730 394"
drive "key end"
drive "key enter"
drive "type Seen on the staging server too.
click 60 111"
settle left
waits_for "issue w-acme-issue-2 | grep -q '\"title\":\"Flaky checkout test on Safari\"'" "the host did not get the title"
waits_for "issue w-acme-issue-2 | grep -q 'user sees an error.[^\"]*Seen on the staging server too.'" "the host did not get the description"

# Back on the issue (through the issues page: the home page's composer keeps the keys): a label
# from the panel's menu, then a comment.
drive "click 61 140"
step issues left "" "the issues page did not open"
drive "key ctrl-k"
step find-again issues "" "the palette did not open"
drive "key ctrl-a
type Safari"
step found find-again "" "the palette did not show what was typed"
drive "key enter"
step reopened left
# The properties stand in the window's context column, which its toggle shows.
drive "clickid context-toggle"
step context reopened
drive "clickid issue-labels"
step labels context
drive "clickid menu-row-ux"
step labelled labels
waits_for "issue w-acme-issue-2 | grep -q '\"labelIds\":\[\"w-acme-bug\",\"w-acme-ux\"\]'" "the host did not get the label"
drive "clickid context-toggle"
step closed labelled
drive "click 600 731"
drive "type Reproduced on Safari 17."
drive "clickid issue-comment"
settle commented
waits_for "issue w-acme-issue-2 | grep -q '\"author\":\"owner\",\"content\":\"Reproduced on Safari 17.\"'" "the host did not get the comment"

# A new issue from the form, opened at once (ctrl-enter), and an agent started on it.
drive "key ctrl-k"
step find-create commented "" "the palette did not open"
drive "key ctrl-a
type Create issue"
step create find-create "" "the palette did not show what was typed"
drive "key enter"
step blank-form create "" "the new issue form did not open"
drive "type Retry the checkout on Safari"
step form commented
drive "key ctrl-enter"
step created form
new_id() { curl -s "$url/api/issues?workspace=w-acme" | grep -o '"id":"[^"]*","identifier":"[^"]*","workspaceId":"w-acme","number":[0-9]*,"title":"Retry the checkout on Safari"' | cut -d'"' -f4; }
waits_for '[ -n "$(new_id)" ]' "the host did not get the new issue"
created=$(new_id)
drive "click 1334 31"
step start-form created
drive "key enter"
step started start-form
waits_for "issue $created | grep -q '\"kind\":\"conversation\"'" "the host did not record the agent with the issue"
echo "issue e2e passed"
