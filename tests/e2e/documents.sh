#!/usr/bin/env bash
# e2e test: labels views_documents, timeout 150 s
# End to end, the sidebar's documents tree against the sample host: a folder is made from the
# documents section's plus, a document is dragged into it and renamed from its row's menu; the
# host keeps the folder, the document's new place and its new title. Then the host learns of a
# release: the footer's notice offers it, and a click has the host install it (the host records
# the installed version, and the notice asks for its restart). Screenshots of each step go to the
# output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- host documents"; documents || true
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host
# The workspace's documents as "title>parent title" in the host's order ("" for the top level).
documents() { curl -s "$url/api/documents?workspace=w-acme" | python3 -c 'import json, sys
docs = json.load(sys.stdin)
titles = {d["id"]: d["title"] for d in docs}
print("|".join(d["title"] + ">" + titles.get(d["parentId"] or "", "") for d in docs))'; }
host_has() {  # waits for the host's documents to match a pattern
  for _ in $(seq 1 50); do documents | grep -Eq "$1" && return 0; sleep 0.1; done
  fail "the host's documents do not match $1: $(documents)"
}
updates() { curl -s "$url/api/updates" | python3 -c 'import json, sys
u = json.load(sys.stdin)
print(u.get("installed", ""), u.get("restartRequired", False))'; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-documents \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.8}"; import -window root "$out/documents-$1.png"; }
# The sidebar's column of the screen (the window sits at 78,48), as a pixel digest; and its footer.
rows() { convert "$out/documents-$1.png" -crop 250x800+80+100 +repage -format "%#" info:; }
footer() { convert "$out/documents-$1.png" -crop 250x36+80+956 +repage -format "%#" info:; }

drive "resize 1440 950
wait 10"
shot start 2
documents | grep -q '^Roadmap>|Notes>|' || fail "the sample's documents are not as expected: $(documents)"

# The documents view, then "New folder" from the Documents section's plus.
drive "click 80 198"
shot view 1.2
[ "$(rows view)" != "$(rows start)" ] || fail "the documents view did not open"
drive "move 100 284"
drive "click 247 284"
shot create-menu
drive "click 295 351"
shot folder-prompt 1
drive "type Launch
key enter"
host_has '\|Launch>$'
shot folder-made 1.5
[ "$(rows folder-made)" != "$(rows view)" ] || fail "the new folder's row is not shown"

# Roadmap (the first row) dragged into the lower half of the new folder (the last row).
drive "drag 72 313 72 408"
host_has '^Roadmap>Launch\|'
shot moved 1.5
[ "$(rows moved)" != "$(rows folder-made)" ] || fail "the rows do not show the move"

# Renamed from its row's menu, now the folder's only child under it.
drive "rclick 100 400"
shot document-menu
drive "click 162 490"
shot rename-prompt 1
drive "type Launch roadmap
key enter"
host_has '^Launch roadmap>Launch\|'
shot renamed 1.5

# The host learns of a release (at this client's own version, so the notice offers it).
curl -s -X POST -H 'content-type: application/json' "$url/api/test/updates" \
  -d '{"current": "0.1.5-beta", "installed": "0.1.5-beta", "updateAvailable": true,
       "latest": {"version": "0.2.0", "url": "https://example.com/releases/0.2.0"}, "selfUpdate": {"available": true}}' \
  >/dev/null || fail "the host took no release"
shot announced 2.5
[ "$(footer announced)" != "$(footer renamed)" ] || fail "the footer shows no update notice"
drive "click 137 926"
for _ in $(seq 1 50); do [ "$(updates)" = "0.2.0 True" ] && break; sleep 0.1; done
[ "$(updates)" = "0.2.0 True" ] || fail "the host did not install the release: $(updates)"
curl -s "$url/api/test/requests" | grep -q 'POST /api/updates/install' || fail "no install request reached the host"
shot installing 1.5
[ "$(footer installing)" != "$(footer announced)" ] || fail "the notice did not move on to the restart"
echo "documents: folder made, a document dragged into it and renamed, on the host; a release announced, shown and installed by the host"
