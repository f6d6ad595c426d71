#!/usr/bin/env bash
# e2e test: labels views_editor, timeout 120 s
# End to end, the block editor: start against the sample host; open the "Q1 goals" document from
# the command palette; click below its last block and type "# Title", Enter, "- one", Enter,
# "two"; end the list and add a code block from the slash menu; type in it, undo twice and redo
# once; after the autosave the host holds the document with exactly those blocks. Screenshots of
# each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail() {
  echo "FAIL: $1"
  echo "--- host document"; curl -s "$url/api/documents/w-acme-doc-7" || true
  echo "--- client log"; tail -n 40 "$work/client.log" || true
  exit 1
}

e2e_start_host

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-editor \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
exec 3>"$work/driver"
shot() { sleep "${2:-0.6}"; import -window root "$out/editor-$1.png"; }
content() { curl -s "$url/api/documents/w-acme-doc-7"; }

drive "wait 10"
drive "key ctrl-k"
drive "wait 600"
drive "type Q1 goals"
drive "wait 800"
drive "key enter"
shot opened 1.5
# Below the document's last block lies the editor's tail: a click there starts a new paragraph.
drive "click 700 600"
drive "type # Title"
drive "key enter"
drive "type - one"
drive "key enter"
drive "type two"
drive "key enter"
drive "key enter"
drive "type /code"
shot menu
drive "key enter"
drive "key enter"
drive "wait 200"
drive "type a"
drive "key enter"
drive "type b"
drive "key ctrl-z"
drive "key ctrl-z"
drive "key ctrl-shift-z"
shot typed
expected='# Q1 goals\n\n- [ ] p95 API latency under 200 ms\n- [ ] Zero paging incidents caused by deploys\n- [x] Hire two backend engineers\n\n# Title\n\n- one\n- two\n\n```\na\n\n```\n'
for _ in $(seq 1 300); do content | grep -qF "\"content\":\"$expected\"" && break; sleep 0.1; done
content | grep -qF "\"content\":\"$expected\"" || fail "the host does not hold the edited document"
echo "editor e2e passed"
