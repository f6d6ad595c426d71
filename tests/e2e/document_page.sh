#!/usr/bin/env bash
# e2e test: labels views_documents, timeout 150 s
# End to end, the document editor page: start against the sample host and open the "Runbook"
# document from the sidebar's tree; rename its title and type a paragraph: after the autosave the
# host holds both; drop a file on the page: the host stores an attachment with the same bytes, the
# document embeds it, and its download button saves those bytes in the downloads folder; open the
# details panel and click an outline heading: the page scrolls to it. Screenshots of each step go
# to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
doc=w-acme-doc-5
fail_dumps() {
  echo "--- host document"; curl -s "$url/api/documents/$doc" || true
  echo "--- host attachments"; curl -s "$url/api/documents/$doc/attachments" || true
}

e2e_start_host
document() { curl -s "$url/api/documents/$doc"; }
host_has() {  # waits for the host's document to hold a text (an autosave on a loaded machine takes a while)
  for _ in $(seq 1 300); do document | grep -qF -- "$1" && return 0; sleep 0.1; done
  fail "the host's document does not hold $1"
}
asked() { curl -s "$url/api/test/requests" | { grep -oF "\"$1\"" || true; } | wc -l; }  # how often the host was asked this

mkfifo "$work/driver"
mkdir -p "$work/downloads"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" XDG_DOWNLOAD_DIR="$work/downloads" KT_APP_ID=vasdel-e2e-document-page \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen document-page
# Areas of the screen (the 1440 × 900 window sits at 78, 48): the sidebar's rows, the page's
# heading and title, the panel column at the right, and the page's text.
SIDEBAR=250x400+80+130 TITLE=600x200+560+100 PANEL=340x800+1180+100 PAGE=700x500+400+200
# Two shots are alike with colours up to a tenth apart, so that a caret's blink or a spinner's
# turn does not count as a change (the steps and their margin are lib.sh's).
shot_fuzz() { echo 10%; }

e2e_client_ready
# The sidebar's tree: the Documents row's arrow shows the workspace's documents, the Notes
# folder opens under it, and its Runbook row opens the document's page.
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] || fail "the sidebar never asked for the documents"
snap start
drive "click 243 197"
step tree start "$SIDEBAR"
drive "click 92 341"
step folder tree "$SIDEBAR"
opened_before=$(asked "GET /api/documents/$doc")
drive "click 97 399"
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents/$doc")" -gt "$opened_before" ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents/$doc")" -gt "$opened_before" ] || fail "the page never asked the host for the document"
step opened folder "$TITLE"

# The title, then a paragraph below the last block (the editor's tail starts one there).
drive "click 600 104"
drive "key end"
drive "type  v2"
drive "click 843 650"
drive "type Checked on Friday."
host_has '"title":"Runbook v2"'
host_has 'Checked on Friday.'
snap typed

# A dropped file becomes an attachment with the same bytes, embedded at the end.
head -c 200000 /dev/urandom >"$work/capture.bin"
drive "drop 700 400 $work/capture.bin"
for _ in $(seq 1 300); do curl -s "$url/api/documents/$doc/attachments" | grep -q '"capture.bin"' && break; sleep 0.1; done
attachment=$(curl -s "$url/api/documents/$doc/attachments" | grep -o '"url":"[^"]*capture[^"]*"\|"name":"capture.bin"[^}]*"url":"[^"]*"' | grep -o '/api/documents/[^"]*' | tail -n 1)
[ -n "$attachment" ] || fail "the host holds no attachment capture.bin"
curl -s "$url$attachment" -o "$work/stored.bin"
cmp -s "$work/capture.bin" "$work/stored.bin" || fail "the stored attachment's bytes differ"
host_has "(attachment:${attachment##*/})"
snap attached
# Its block's download button saves the host's copy in the downloads folder, byte for byte.
drive "click 1168 634"
for _ in $(seq 1 300); do [ -f "$work/downloads/capture.bin" ] && break; sleep 0.1; done
cmp -s "$work/capture.bin" "$work/downloads/capture.bin" || fail "the downloaded attachment's bytes differ"

# The details panel, and an outline heading that lies below what the window shows.
drive "click 1409 31"
step details attached "$PANEL"
drive "resize 1440 600"
step short details "$PANEL"
# "Rate limits", the outline's third heading: the page scrolls to it.
drive "click 1240 350"
step scrolled short "$PAGE"
echo "document page e2e passed"
