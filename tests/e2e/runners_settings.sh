#!/usr/bin/env bash
# e2e test: labels views_settings, timeout 180 s
# End to end, the runners settings: start against the sample host, open settings, search "runner"
# and open "Runner hosts"; open the add-runner form of the SSH host, type a repository and add the
# runner: the host records it; remove it through its question: the host drops it. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-runners \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen runners
runners() { curl -s "$url/api/runners" | tr -d ' \n'; }
host_has() {  # waits until the host's runners overview matches (or, with "!", stops matching) a pattern
  for _ in $(seq 1 100); do
    if [ "$1" = "!" ]; then runners | grep -q "$2" || return 0; else runners | grep -q "$1" && return 0; fi
    sleep 0.1
  done
  fail "the host's runners do not match $*"
}
runner_reads() { curl -s "$url/api/test/requests" | { grep -o '"GET /api/runners"' || true; } | wc -l; }
wait_reads() {  # waits for the section to read the overview more often than `$1` times
  for _ in $(seq 1 100); do [ "$(runner_reads)" -gt "$1" ] && return 0; sleep 0.1; done
  fail "the runners section did not read the host's runners"
}

# Where things are: the settings search field and its "Runner hosts" result in window coordinates
# of the 1440 × 900 window (found from its screenshots); the SSH host's "Add runner" button, the
# form's repository field and "Add runner", and the new runner's remove button by their element
# ids, since the page scrolls to the lit "Hosts" block and moves back as its tint ends; the
# question's "Remove runner" in window coordinates again.
SEARCH="click 129 73"
RUNNER_HOSTS="click 83 162"
ADD_RUNNER_CI="clickid runner-add-rh-ci"
REPO_FIELD="clickid runner-repo-rh-ci"
SUBMIT="clickid runner-submit-rh-ci"
REMOVE_NEW="clickid runner-remove-rh-ci/rh-ci-runner-1"
CONFIRM="click 900 488"

e2e_client_ready
drive "move 700 30"
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settle home
drive "type g"
drive "type s"
step settings home
drive "$SEARCH"
drive "type runner"
step search settings
before=$(runner_reads)
drive "$RUNNER_HOSTS"
wait_reads "$before"
step section search
drive "$ADD_RUNNER_CI"
step form section
drive "$REPO_FIELD"
drive "type acme/infra"
drive "pscroll 800 600 -3000"
settle form-end
submitted=$(runner_reads)
drive "$SUBMIT"
host_has '"name":"rh-ci-runner-1","repo":"acme/infra"'
# The section reads the host again after the change, so the new row is drawn before it is removed:
# wait for that read rather than for a fixed time, which a loaded machine can outlast.
wait_reads "$submitted"
# Where the page stands once the form has closed depends on whether the new row came before or
# after it: scrolled to the end, the row is in one place.
drive "pscroll 800 600 -3000"
settle added
drive "$REMOVE_NEW"
step question added
drive "$CONFIRM"
host_has ! 'rh-ci-runner-1'
step removed question
echo "PASS"
