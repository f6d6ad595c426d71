#!/usr/bin/env bash
# e2e test: labels views_documents, timeout 150 s
# End to end, the document editor page: start against the sample host and open the "Runbook"
# document; rename its title and type a paragraph: after the autosave the host holds both; drop a
# file on the page: the host stores an attachment with the same bytes and the document embeds it;
# open the details panel and click an outline heading: the page scrolls to it. Screenshots of each
# step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
doc=w-acme-doc-5
fail() {
  echo "FAIL: $1"
  echo "--- host document"; curl -s "$url/api/documents/$doc" || true
  echo "--- host attachments"; curl -s "$url/api/documents/$doc/attachments" || true
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host
document() { curl -s "$url/api/documents/$doc"; }
host_has() {  # waits for the host's document to hold a text
  for _ in $(seq 1 80); do document | grep -qF -- "$1" && return 0; sleep 0.1; done
  fail "the host's document does not hold $1"
}

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-document-page \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.6}"; import -window root "$out/document-page-$1.png"; }
# The page area as a pixel digest (screen coordinates: the 1440 × 900 window sits at 78, 48).
page() { convert "$out/document-page-$1.png" -crop 700x500+400+200 +repage -format "%#" info:; }

drive "wait 10"
drive "key ctrl-k"
drive "wait 600"
drive "type Runbook"
drive "wait 800"
drive "key enter"
shot opened 1.5

# The title, then a paragraph below the last block (the editor's tail starts one there).
drive "click 600 104"
drive "key end"
drive "type  v2"
drive "click 843 650"
drive "type Checked on Friday."
shot typed
host_has '"title":"Runbook v2"'
host_has 'Checked on Friday.'

# A dropped file becomes an attachment with the same bytes, embedded at the end.
head -c 200000 /dev/urandom >"$work/capture.bin"
drive "drop 700 400 $work/capture.bin"
for _ in $(seq 1 80); do curl -s "$url/api/documents/$doc/attachments" | grep -q '"capture.bin"' && break; sleep 0.1; done
attachment=$(curl -s "$url/api/documents/$doc/attachments" | grep -o '"url":"[^"]*capture[^"]*"\|"name":"capture.bin"[^}]*"url":"[^"]*"' | grep -o '/api/documents/[^"]*' | tail -n 1)
[ -n "$attachment" ] || fail "the host holds no attachment capture.bin"
curl -s "$url$attachment" -o "$work/stored.bin"
cmp -s "$work/capture.bin" "$work/stored.bin" || fail "the stored attachment's bytes differ"
shot attached
host_has "(attachment:${attachment##*/})"

# The details panel, and an outline heading that lies below what the window shows.
drive "click 1409 31"
shot details 1.2
drive "resize 1440 600"
shot short 1.2
before=$(page short)
# "Rate limits", the outline's third heading.
drive "click 1240 350"
shot scrolled 1.2
[ "$(page scrolled)" != "$before" ] || fail "the page did not scroll to the heading"
echo "document page e2e passed"
