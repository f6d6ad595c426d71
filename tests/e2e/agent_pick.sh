#!/usr/bin/env bash
# e2e test: labels views_settings, timeout 120 s
# End to end, the composer's agent pick: start against the sample host; open the home composer's
# model menu and choose another model, then start an agent: the host is asked for an agent of
# that model, and the choice is kept in the home preferences for the next start. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- started agents"; curl -s "$url/api/started-agents" || true
}

e2e_start_host
host_has() {  # <what> <pattern>: waits for the host's answer to match
  for _ in $(seq 1 60); do curl -s "$url/api/$1" | tr -d ' \n' | grep -Eq "$2" && return 0; sleep 0.1; done
  fail "the host's $1 do not match $2"
}
mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-agent-pick \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen agent-pick

# Where things are, in window coordinates of the 1440 × 900 window (found from its screenshots):
# the composer's model button (beside the agent button above the text), its menu's "Small" model,
# and the composer's text.
MODEL="click 1107 221"
SMALL="click 934 354"
COMPOSER="click 600 260"

e2e_client_ready
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settle start
drive "$MODEL"
step menu start
drive "$SMALL"
step picked menu
# The pick is kept for the next start: the home preferences name the model.
for _ in $(seq 1 60); do grep -rqs '"model": *"claude-small"' "$work/data" && break; sleep 0.1; done
grep -rqs '"model": *"claude-small"' "$work/data" || fail "the home preferences do not keep the model"
drive "$COMPOSER"
drive "type Profile the slow endpoints again"
drive "key enter"
host_has started-agents '"kind":"agent".*"model":"claude-small"'
settle started
echo "PASS"
