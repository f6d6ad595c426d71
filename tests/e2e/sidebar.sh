#!/usr/bin/env bash
# e2e test: labels views_sidebar, timeout 300 s
# End to end, the sidebar against the sample host: close a tab from its row's menu (the host loses
# it and the row goes), drag an ungrouped space into a group, then drag a space above another;
# the host's listing and the rows show each change. Then the agents tab lists the host's agents,
# the tab bar's menu and a free terminal's menu open, and the pull requests and Run tabs show; a
# queued heavy command is taken out of the queue from its Run row's menu. A new group takes a space that
# is then renamed, a folded group keeps the tab shown, and after a restart the sidebar is as it
# was left. Last, the documents view: a folder unfolds, a document opens, one is made and one
# renamed, each on the host. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host listing"; listing || true
}

e2e_start_host
listing() { curl -s "$url/api/spaces?workspace=w-acme" | tr -d ' \n'; }
# The ids of the Product group's spaces in order, and the ids of a space's tabs.
product() { listing | python3 -c 'import json, sys
l = json.load(sys.stdin)
print(" ".join(s["id"] for g in l["groups"] if g["id"] == "w-acme-product" for s in g["spaces"]))'; }
ungrouped() { listing | python3 -c 'import json, sys; print(" ".join(s["id"] for s in json.load(sys.stdin)["ungrouped"]))'; }
api_tabs() { curl -s "$url/api/spaces/w-acme-api/tabs" | python3 -c 'import json, sys
print(" ".join(t["id"] for t in json.load(sys.stdin)))'; }
host_has() {  # waits for the host's listing to match a pattern
  for _ in $(seq 1 50); do "$1" | grep -Eq "$2" && return 0; sleep 0.1; done
  fail "the host's $1 does not match $2: $("$1")"
}

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-sidebar \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
start_client
snap() { import -window root "$out/sidebar-$1.png"; }
# Whether two shots show the sidebar's column of the screen (the window sits at 78,48) alike: fewer
# than 300 pixels apart, so that a caret's blink or a spinner's turn does not count as a change.
alike() {
  local n
  n=$(compare -metric AE -fuzz 3% "$out/sidebar-$1.png[250x850+80+100]" "$out/sidebar-$2.png[250x850+80+100]" null: 2>&1 || true)
  [ "$(printf '%.0f' "$n")" -lt 300 ]
}
# A menu's entries are clicked by their row's id ("menu-row-" and the label), wherever the menu
# puts them. An id the window did not draw fails the run at once.
# Nothing here waits a fixed time: a loaded machine may take seconds to draw a step.
# settle <name>: the screen once two shots in a row agree.
settle() {
  local i
  snap "$1"
  for i in $(seq 1 100); do
    sleep 0.2
    cp "$out/sidebar-$1.png" "$out/sidebar-$1-last.png"
    snap "$1"
    alike "$1" "$1-last" && { rm -f "$out/sidebar-$1-last.png"; return 0; }
  done
  rm -f "$out/sidebar-$1-last.png"
  fail "$1 did not settle"
}
# step <name> <previous> <why> [<other>]: the screen once the column differs from <previous>'s (and
# <other>'s) and has stopped moving; <why> fails the run when it never does.
step() {
  local i
  snap "$1"
  for i in $(seq 1 100); do
    sleep 0.2
    cp "$out/sidebar-$1.png" "$out/sidebar-$1-last.png"
    snap "$1"
    if ! alike "$1" "$2" && { [ -z "${4:-}" ] || ! alike "$1" "$4"; }; then
      alike "$1" "$1-last" && { rm -f "$out/sidebar-$1-last.png"; return 0; }
    fi
  done
  rm -f "$out/sidebar-$1-last.png"
  fail "$3"
}
# same <name> <other> <why>: waits until the column is as <other>'s was.
same() {
  local i
  for i in $(seq 1 100); do
    sleep 0.2
    snap "$1"
    alike "$1" "$2" && return 0
  done
  fail "$3"
}

# Tall enough that the last space's row shows under the tab bar and the free terminal's row.
drive "resize 1440 950"
settle start

# Close the api space's first tab from its row's menu.
[ "$(api_tabs)" = "w-acme-api-t1" ] || fail "the sample's api space does not have its one tab: $(api_tabs)"
drive "rclickid tab.w-acme-api-t1"
step tab-menu start "the tab row's menu did not open"
clicks "clickid menu-row-Close tab"
for _ in $(seq 1 50); do [ -z "$(api_tabs)" ] && break; sleep 0.1; done
[ -z "$(api_tabs)" ] || fail "the host still has the closed tab: $(api_tabs)"
step tab-closed start "the closed tab's row is still shown"

# Drag the ungrouped mobile space onto the Product group's header. The infra space is folded
# first, so that mobile's row is in sight, and opened again after.
drive "clickid row.w-acme-infra"
step infra-folded tab-closed "the infra space did not fold"
drive "drag 100 825 100 303"
host_has product 'w-acme-mobile$'
step infra-moved infra-folded "the moved space's rows did not change"
drive "clickid row.w-acme-infra"
step moved infra-moved "the infra space did not open again"

# Drag web onto the upper half of api's row: web first.
drive "drag 100 622 100 327"
host_has product '^w-acme-web w-acme-api '
step reordered moved "the reordered spaces' rows did not change"

# The agents tab lists the host's agents; the spaces tab comes back.
# The tabs are clicked by their ids: their widths follow their counts.
drive "clickid tab-Agents"
step agents reordered "the agents tab did not show"
drive "rclickid sidebar-tabs"
step tabs-menu agents "the tab bar's menu did not open"
drive "key escape
clickid tab-Spaces"
step spaces-again agents "the spaces tab did not come back"

# The free terminal's row has its own menu.
drive "rclick 58 231"
step terminal-menu spaces-again "the free terminal's menu did not open"
drive "key escape"

# The pull requests tab lists the sample host's requests by what they need; the Run tab what runs
# in its spaces; then back to the spaces.
drive "clickid tab-PRs"
step pulls spaces-again "the pull requests tab did not show" terminal-menu
drive "clickid tab-Run"
step run pulls "the Run tab did not show"
# The web space's queued heavy command leaves the queue from its row's menu ("Stop build", the
# last entry), after the question.
heavy() { curl -s "$url/api/heavy" | python3 -c 'import json, sys; print(" ".join(c["id"] for c in json.load(sys.stdin)["commands"]))'; }
[[ " $(heavy) " == *" w-acme-2 "* ]] || fail "the sample's heavy queue is not as expected: $(heavy)"
drive "rclick 110 311"
step heavy-menu run "the heavy command's menu did not open"
clicks "clickid menu-row-Stop build"
step heavy-confirm heavy-menu "the question before stopping the heavy command did not show"
drive "click 884 512"
for _ in $(seq 1 50); do [[ " $(heavy) " != *" w-acme-2 "* ]] && break; sleep 0.1; done
[[ " $(heavy) " != *" w-acme-2 "* ]] || fail "the host still queues the removed command: $(heavy)"
step heavy-removed run "the removed command's row is still shown" heavy-confirm
drive "clickid tab-Spaces"

# A new group takes a space and the space a new name, on the host; a tab row opens its page and the
# folded group keeps that tab in sight. After a restart the sidebar is as it was left.
groups() { listing | python3 -c 'import json, sys
for g in json.load(sys.stdin)["groups"]: print(g["name"] + ": " + " ".join(s["id"] + "=" + s["name"] for s in g["spaces"]))'; }
session() { cat "$work"/data/vasdel*/*.json 2>/dev/null | tr -d ' \n' || true; }
step spaces-back heavy-removed "the spaces tab did not come back"
drive "clickid row.w-acme-api"
step api-folded spaces-back "the api space did not fold"
drive "click 239 29"
step create-menu api-folded "the create menu did not open"
clicks "clickid menu-row-New group…"
step group-prompt create-menu "the new group's prompt did not open"
drive "type Releases
key enter"
host_has groups '^Releases: $'
step group-made group-prompt "the new group's row did not show" api-folded
# By ids, not screen points: rows may still be moving in when a loaded machine takes the shot. The
# header's middle takes a space into the group.
release_id=$(listing | python3 -c 'import json, sys
print(next(g["id"] for g in json.load(sys.stdin)["groups"] if g["name"] == "Releases"))')
drive "dragid row.w-acme-mobile group-header:$release_id 0 0"
host_has groups '^Releases: w-acme-mobile=mobile$'
step into-group group-made "the space did not move into the new group"
drive "rclickid row.w-acme-mobile"
step space-menu into-group "the space's menu did not open"
clicks "clickid menu-row-Rename…"
step rename-prompt space-menu "the rename prompt did not open"
drive "type mobile-app
key enter"
host_has groups '^Releases: w-acme-mobile=mobile-app$'
step renamed rename-prompt "the renamed space's row did not show" into-group
# The web space's tab row opens its page; folded, the Product group keeps that tab in sight.
drive "clickid tab.w-acme-web-t1"
for _ in $(seq 1 50); do session | grep -q '"space":"w-acme-web"' && break; sleep 0.1; done
session | grep -q '"space":"w-acme-web"' || fail "the tab row's page did not open"
drive "click 67 303
move 700 600"
for _ in $(seq 1 50); do session | grep -q '"collapsed":\["group.w-acme-product"' && break; sleep 0.1; done
session | grep -q '"collapsed":\["group.w-acme-product"' || fail "the folded group is not saved: $(session)"
session | grep -q '"tab_pins":{"group.w-acme-product":\[{' || fail "the shown tab is not pinned under the folded group: $(session)"
# Home again: the folded group keeps the tab by its pin alone.
settle folded
drive "click 60 115
move 700 600"
step left folded "home did not open"

e2e_stop "$client_pid" "the client"
exec 3>&-
start_client
drive "resize 1440 950
move 700 600"
same restarted left "the sidebar is not as it was left before the restart"
host_has groups '^Releases: w-acme-mobile=mobile-app$'

# The documents view: a folder unfolds, a document opens, the create button makes a new one and
# a row's menu renames one, each on the host.
documents() { curl -s "$url/api/documents?workspace=w-acme" | python3 -c 'import json, sys
print("|".join(d["id"] + "=" + d["title"] for d in json.load(sys.stdin)))'; }
drive "click 80 202"
step documents restarted "the documents view did not open"
drive "click 60 346"
step folder-open documents "the folder did not unfold"
drive "click 80 375"
for _ in $(seq 1 50); do session | grep -q 'w-acme-doc-3' && break; sleep 0.1; done
session | grep -q 'w-acme-doc-3' || fail "the document's page did not open"
settle document-open
drive "move 100 115"
drive "click 247 115"
step create-in-documents document-open "the documents' create menu did not open"
drive "click 300 217"
for _ in $(seq 1 50); do documents | grep -q '=|\|=$' && break; sleep 0.1; done
documents | grep -Eq '=\||=$' || fail "no new document on the host: $(documents)"
step document-made create-in-documents "the new document's row did not show" document-open
drive "rclick 80 462"
step document-menu document-made "the document's menu did not open"
clicks "clickid menu-row-Rename…"
step document-rename document-menu "the document's rename prompt did not open"
drive "type System design
key enter"
for _ in $(seq 1 50); do documents | grep -q '=System design' && break; sleep 0.1; done
documents | grep -q '=System design' || fail "the document's new name is not on the host: $(documents)"
settle document-renamed

echo "sidebar: tab closed, space moved into a group, spaces reordered, on the host and in the rows; agents tab, menus, pull requests and Run tabs shown, heavy command dequeued; a group made, a space moved into it and renamed, a folded group with its tab kept after a restart; the documents view opened a folder and a document, made one and renamed one on the host"
