#!/usr/bin/env bash
# e2e test: labels views_documents_page, timeout 150 s
# End to end, typing in a document survives the client being killed: open the "Runbook"
# document and type into it without a pause, so that the save, which waits for one, never goes
# out; once this computer's drafts file holds the text typed, the client is killed outright
# (kill -9). Started again, the client opens the document with that text and a "Save now" that
# hands it to the host.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
doc=w-acme-doc-5
drafts() { cat "$work"/data/vasdel/*drafts.json 2>/dev/null || true; }
fail_dumps() {
  echo "--- host document"; curl -s "$url/api/documents/$doc" || true
  echo "--- drafts file"; drafts
}

e2e_start_host
document() { curl -s "$url/api/documents/$doc"; }
asked() { curl -s "$url/api/test/requests" | { grep -oF "\"$1\"" || true; } | wc -l; }
start_client() {
  [ -p "$work/driver" ] || mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-document-killed \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}

start_client
e2e_client_ready
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] || fail "the sidebar never asked for the documents"
e2e_screen document-killed
snap start
# The sidebar's tree: the Documents row's arrow, the Notes folder, its Runbook row.
drive "click 243 197"
step tree start 250x400+80+130
drive "click 92 341"
step folder tree 250x400+80+130
opened_before=$(asked "GET /api/documents/$doc")
drive "click 97 399"
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents/$doc")" -gt "$opened_before" ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents/$doc")" -gt "$opened_before" ] || fail "the page never asked the host for the document"
step opened folder 600x200+560+100

# A paragraph below the last block, typed a word at a time with no pause long enough for the
# save: the typing ends as soon as the drafts file holds what was typed so far.
drive "click 843 650"
typed="" kept=""
for i in $(seq 1 200); do
  drive "type w$i "
  typed="${typed}w$i "
  if drafts | grep -qF "w1 w2"; then kept=$(drafts | grep -o 'w1 w[0-9 w]*' | head -n 1); break; fi
done
[ -n "$kept" ] || fail "nothing typed was on this computer's disk while the typing went on: typed \"$typed\""
kill -9 "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=""
kept=$(printf '%s' "$kept" | sed 's/ *$//')

# Started again: the document opens with the kept text, which "Save now" hands to the host.
exec 3>&-
start_client
for _ in $(seq 1 300); do
  drive "clickid draft-save"
  document | grep -qF -- "$kept" && break
  sleep 0.1
done
document | grep -qF -- "$kept" || fail "the text kept before the kill (\"$kept\") never reached the host"
echo "document killed e2e passed"
