#!/usr/bin/env bash
# e2e test: labels views_sidebar views_issues views_issue, timeout 180 s
# End to end, a host that misbehaves on some routes (`vasdel-test-host --faults`): the pull
# requests answer 503 with the host's reason, the issue labels come truncated, the documents never
# answer and every chat trickles in at 200 bytes a second. The window stays responsive (each step
# shows within its wait) and the sidebar's pull requests say what went wrong instead of listing
# nothing. On an issue whose links name two requests, "Open together" opens both pages.
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_client_log() { grep -v '^MARK' "$work/client.log" | tail -n 40; }

e2e_start_host --faults 'GET /api/pull-requests=status:503:The forge is not answering,GET /api/issue-labels=truncated,GET /api/documents=never,GET /api/conversations/*/chat=slow:200'
start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-faults \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The window (it sits at 78,48 on the screen).
e2e_screen faults 1440x900+78+48

# The faults are in place: the host answers the pull requests with its error.
until_matches 'The forge is not answering' "the host does not fail the pull requests" curl -s "$url/api/pull-requests?workspace=w-acme"
start_client
until_matches 'GET /api/pull-requests' "the client never asked for the pull requests" curl -s "$url/api/test/requests"
opened start
clicks "clickid tab-PRs"
step prs start "" "the sidebar's pull requests did not show"
# The failure is said where the requests would be.
clicks "clickid pulls-error"
drive "key g
key i"
step issues prs "" "the issues page did not open"
clicks "clickid tab-Spaces"
step spaces issues "" "the sidebar's spaces did not show again"

# An issue whose links name two requests in two repositories: "Open together" opens the page of
# each, in a tab of its own (the host lists them by repository; its failing request list does not
# stand in the way).
drive "key ctrl-k"
step find spaces "" "the palette did not open"
drive "type ACM-4"
step found find "" "the palette did not show what was typed"
drive "key enter"
step issue spaces "" "the issue page did not open"
# Its links stand in the window's context column, which its toggle shows.
clicks "clickid context-toggle"
step context issue "" "the context column did not show"
clicks "clickid issue-links-open-together"
until_matches 'GET /api/pull-requests/set\?issue=w-acme-issue-4' "the client did not ask for the linked requests" curl -s "$url/api/test/requests"
until_matches 'GET /api/spaces/w-acme-api/pull-requests/100' "the first request's page did not open" curl -s "$url/api/test/requests"
until_matches 'GET /api/spaces/w-acme-infra/pull-requests/115' "the second request's page did not open" curl -s "$url/api/test/requests"
step together context "" "no request page showed"
echo "faults: a failing, truncated, silent and slow host leaves the window answering, and its failure is said"
