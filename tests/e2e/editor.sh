#!/usr/bin/env bash
# e2e test: labels views_editor, timeout 120 s
# End to end, the block editor: start against the sample host; open the "Q1 goals" document from
# the command palette; click below its last block and type "# Title", Enter, "- one", Enter,
# "two"; end the list and add a code block from the slash menu; type in it, undo twice and redo
# once; after the autosave the host holds the document with exactly those blocks; ask the writing
# assistant for a draft, see its answer come in, discard it. Screenshots of each step go to the
# output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- host document"; curl -s "$url/api/documents/w-acme-doc-7" || true
}

e2e_start_host

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-editor \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen editor
content() { curl -s "$url/api/documents/w-acme-doc-7"; }
asked() { curl -s "$url/api/test/requests" | { grep -oF "\"$1\"" || true; } | wc -l; }  # how often the host was asked this
# Areas of the screen (the 1440 × 900 window sits at 78, 48): the palette's results, the page's
# heading and title, and the page card beside the sidebar.
RESULTS=640x300+479+250 TITLE=600x200+560+100 CARD=1170x890+345+52
# Two shots are alike with colours up to a tenth apart, so that a caret's blink or a spinner's
# turn does not count as a change (the steps and their margin are lib.sh's).
shot_fuzz() { echo 10%; }

e2e_client_ready
# The palette finds documents in the lists the sidebar read from the host.
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents?workspace=w-acme")" -gt 0 ] || fail "the sidebar never asked for the documents"
snap start
drive "key ctrl-k"
step palette start "$RESULTS"
drive "type Q1 goals"
step found palette "$RESULTS"
opened_before=$(asked "GET /api/documents/w-acme-doc-7")
drive "key enter"
for _ in $(seq 1 300); do [ "$(asked "GET /api/documents/w-acme-doc-7")" -gt "$opened_before" ] && break; sleep 0.1; done
[ "$(asked "GET /api/documents/w-acme-doc-7")" -gt "$opened_before" ] || fail "the page never asked the host for the document"
step opened found "$TITLE"
# Below the document's last block lies the editor's tail: a click there starts a new paragraph.
drive "click 700 600"
drive "type # Title"
drive "key enter"
drive "type - one"
drive "key enter"
drive "type two"
drive "key enter"
drive "key enter"
snap listed
drive "type /code"
step menu listed "$CARD"
drive "key enter"
drive "key enter"
step code menu "$CARD"
# A line break in code is typing, so "a", the break and "b" are one undo step; the caret's move
# ends it, and "c" is a step of its own.
drive "type a"
drive "key enter"
drive "type b"
drive "key left"
drive "type c"
drive "key ctrl-z"
drive "key ctrl-z"
drive "key ctrl-shift-z"
expected='# Q1 goals\n\n- [ ] p95 API latency under 200 ms\n- [ ] Zero paging incidents caused by deploys\n- [x] Hire two backend engineers\n\n# Title\n\n- one\n- two\n\n```\na\nb\n```\n'
for _ in $(seq 1 300); do content | grep -qF "\"content\":\"$expected\"" && break; sleep 0.1; done
content | grep -qF "\"content\":\"$expected\"" || fail "the host does not hold the edited document"
snap typed
# The writing assistant on the code block: its answer streams in from the host under the caret;
# Escape discards it and the document stays as it was.
writes_before=$(asked "POST /api/writing/generate")
drive "key ctrl-j"
step prompt typed "$CARD"
drive "type a rollout plan"
drive "key enter"
for _ in $(seq 1 300); do [ "$(asked "POST /api/writing/generate")" -gt "$writes_before" ] && break; sleep 0.1; done
[ "$(asked "POST /api/writing/generate")" -gt "$writes_before" ] || fail "the prompt never asked the host to write"
step answer prompt "$CARD"
drive "key escape"
step discarded answer "$CARD"
content | grep -qF "\"content\":\"$expected\"" || fail "a discarded answer changed the document"
echo "editor e2e passed"
