#!/usr/bin/env bash
# e2e test: labels views_sidebar, timeout 120 s
# End to end, the sidebar in studio mode against the sample host: the studio's rows show the
# host's dashboards and chat conversations; a dashboard is pinned from its menu (the pin file
# keeps it under the host), then renamed through its prompt (the host keeps the new title), and a
# conversation is archived from its menu (the host lists it as archived, its row goes).
# Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
titles() { curl -s "$url/api/dashboards?workspace=w-acme" | python3 -c 'import json, sys
print("|".join(d["title"] for d in json.load(sys.stdin)))'; }
# The conversations archived here (the sample's own archived agents, "conv-archived-*", aside).
archived() { curl -s "$url/api/conversations?archived=1" | python3 -c 'import json, sys
print(" ".join(c["id"] for c in json.load(sys.stdin) if not c["id"].startswith("conv-archived-")))'; }
pins="$work/data/vasdel/vasdel-e2e-studio.dashboard-pins.json"

# The app starts in studio mode.
printf '{"mode": "studio"}' >"$work/data/vasdel/vasdel-e2e-studio.mode.json"
rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-studio \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen studio 250x850+80+100
# step <name> <previous> <why> [<other>]: the screen once the column differs from <previous>'s (and
# <other>'s) and has stopped moving.
step() {
  local i
  for i in $(seq 1 100); do
    sleep 0.2
    snap "$1"
    if ! alike "$1" "$2" && { [ -z "${4:-}" ] || ! alike "$1" "$4"; }; then
      settle "$1"
      return 0
    fi
  done
  fail "$3"
}

drive "resize 1440 950"
settle start
[ "$(titles)" = "Release health|Flaky tests this week" ] || fail "the sample's dashboards are not as expected: $(titles)"
[ -z "$(archived)" ] || fail "the sample already archives $(archived)"

# Pin "Release health" (the second dashboard row, the newer one first) from its menu.
drive "rclick 88 216"
step dashboard-menu start "the dashboard's menu did not open"
drive "click 138 266"
for _ in $(seq 1 30); do grep -q 'w-acme-dash-1' "$pins" 2>/dev/null && break; sleep 0.1; done
grep -q 'w-acme-dash-1' "$pins" 2>/dev/null || fail "the pin file does not keep the pinned dashboard"
step pinned start "the pinned dashboard did not move first" dashboard-menu

# Rename it, now the first row, through its prompt (its old title selected, so typing replaces it).
drive "rclick 88 187"
step rename-menu pinned "the pinned dashboard's menu did not open"
drive "click 138 267"
step rename-prompt rename-menu "the rename prompt did not open"
drive "type Weekly release health
key enter"
for _ in $(seq 1 50); do [ "$(titles)" = "Weekly release health|Flaky tests this week" ] && break; sleep 0.1; done
[ "$(titles)" = "Weekly release health|Flaky tests this week" ] || fail "the host did not keep the new title: $(titles)"
step renamed rename-prompt "the rename prompt did not go"

# Archive the first conversation of the list.
drive "rclick 72 287"
step conversation-menu renamed "the conversation's menu did not open"
drive "click 122 376"
for _ in $(seq 1 50); do [ -n "$(archived)" ] && break; sleep 0.1; done
[ -n "$(archived)" ] || fail "the host archived no conversation"
step archived renamed "the archived conversation's row is still shown" conversation-menu
echo "studio: dashboard pinned (pin file), renamed (host), conversation $(archived) archived (host); rows follow"
