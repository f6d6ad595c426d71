#!/usr/bin/env bash
# e2e test: labels views_documents, timeout 150 s
# End to end, the sidebar's documents tree against the sample host: a folder is made from the
# documents section's plus, a document is dragged into it and renamed from its row's menu; the
# host keeps the folder, the document's new place and its new title. Then the host learns of a
# release: the footer's notice offers it, and a click has the host install it (the host records
# the installed version, and the notice asks for its restart). Last, a new document typed into at
# once keeps every letter. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host documents"; documents || true
}

e2e_start_host
# The workspace's documents as "title>parent title" in the host's order ("" for the top level).
documents() { curl -s "$url/api/documents?workspace=w-acme" | python3 -c 'import json, sys
docs = json.load(sys.stdin)
titles = {d["id"]: d["title"] for d in docs}
print("|".join(d["title"] + ">" + titles.get(d["parentId"] or "", "") for d in docs))'; }
# Waits for the host's documents to match a pattern
host_has() { until_matches "$1" "the host's documents do not match $1" documents; }
updates() { curl -s "$url/api/updates" | python3 -c 'import json, sys
u = json.load(sys.stdin)
print(u.get("installed", ""), u.get("restartRequired", False))'; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-documents \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen documents
# The sidebar's column of the screen (the window sits at 78,48) and its footer but for the
# spinning ring of its last button.
ROWS=250x850+80+100 FOOTER=210x36+80+956

drive "resize 1440 950"
settle start "$ROWS"
documents | grep -q '^Roadmap>|Notes>|' || fail "the sample's documents are not as expected"

# The documents view, then "New folder" from the Documents section's plus.
drive "click 80 198"
step view start "$ROWS" "the documents view did not open"
drive "move 100 284"
drive "click 247 284"
step create-menu view "$ROWS" "the Documents section's create menu did not open"
drive "click 295 351"
step folder-prompt create-menu "$ROWS" "the new folder's prompt did not open"
drive "type Launch
key enter"
host_has '\|Launch>$'
step folder-made folder-prompt "$ROWS" "the new folder's row is not shown"

# Roadmap (the first row) dragged into the lower half of the new folder (the last row).
drive "drag 72 313 72 408"
host_has '^Roadmap>Launch\|'
step moved folder-made "$ROWS" "the rows do not show the move"

# Renamed from its row's menu, now the folder's only child under it.
drive "rclick 100 400"
step document-menu moved "$ROWS" "the document's menu did not open"
drive "click 162 490"
step rename-prompt document-menu "$ROWS" "the rename prompt did not open"
drive "type Launch roadmap
key enter"
host_has '^Launch roadmap>Launch\|'
step renamed rename-prompt "$ROWS" "the renamed document's row did not show"

# The host learns of a release (at this client's own version, so the notice offers it).
settle renamed "$FOOTER" 20
curl -s -X POST -H 'content-type: application/json' "$url/api/test/updates" \
  -d '{"current": "0.1.5-beta", "installed": "0.1.5-beta", "updateAvailable": true,
       "latest": {"version": "0.2.0", "url": "https://example.com/releases/0.2.0"}, "selfUpdate": {"available": true}}' \
  >/dev/null || fail "the host took no release"
# The sidebar asks for the update status once a minute, so the notice shows by its next ask.
for _ in $(seq 1 90); do snap announced; alike announced renamed "$FOOTER" 20 || break; sleep 1; done
step announced renamed "$FOOTER" "the footer shows no update notice" 20
drive "click 137 926"
for _ in $(seq 1 50); do [ "$(updates)" = "0.2.0 True" ] && break; sleep 0.1; done
[ "$(updates)" = "0.2.0 True" ] || fail "the host did not install the release: $(updates)"
curl -s "$url/api/test/requests" | grep -q 'POST /api/updates/install' || fail "no install request reached the host"
step installing announced "$FOOTER" "the notice did not move on to the restart" 20

# "New document" by its keys and typed into at once, before the host has made it: every letter
# lands in the new document's title, as the host keeps it.
drive "key ctrl-alt-d
type Quick typist"
host_has '(^|\|)Quick typist>(\||$)'
echo "documents: folder made, a document dragged into it and renamed, on the host; a release announced, shown and installed by the host; a new document typed into at once keeps every letter of its title"
