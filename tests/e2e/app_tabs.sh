#!/usr/bin/env bash
# e2e test: labels views_chat, timeout 150 s
# End to end, the app tabs: against the sample host, pages opened in new tabs from the palette's
# new-tab mode line up in the strip, named after what they show (a document by its title); the
# session file keeps them; a tab closed with its close button goes and comes back with the reopen
# key; in a narrow window the chips give way instead of running off the strip. Screenshots of each
# step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
fail_dumps() {
  echo "--- session"; session | head -c 2000 || true
}

e2e_start_host
rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-tabs \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen tabs "1500x60+0+40"

# The host's session file, on one line without spaces.
session() { for f in "$work"/data/vasdel/*.json; do grep -q app_tabs "$f" && tr -d ' \n' <"$f"; done 2>/dev/null || true; }
tab_ids() { session | grep -o '"app_tabs":{"tabs":\[.*\],"active"' | grep -o '"id":"[0-9]*-[0-9]*"' | cut -d'"' -f4; }
tab_count() { tab_ids | wc -l; }
wait_tabs() {  # <count>
  for _ in $(seq 1 60); do [ "$(tab_count)" = "$1" ] && return 0; sleep 0.1; done
  fail "the session holds $(tab_count) app tabs, not $1"
}

e2e_client_ready
settle start
# Each page the palette finds opens in a tab of its own, made current.
PALETTE=1600x400+300+100
shown=start
for page in Issues Graph "Hiring plan"; do
  name=$(echo "$page" | tr ' ' '-')
  drive "key ctrl-t"
  step "find-$name" "$shown" "$PALETTE" "the palette did not open for $page"
  drive "type $page"
  step "typed-$name" "find-$name" "$PALETTE" "the palette did not show $page typed"
  drive "key enter"
  # The page may still be drawing itself in: the palette gone is what the next key needs.
  changed "opened-$name" "typed-$name" "$PALETTE" "the palette did not close on $page"
  shown="opened-$name"
done
wait_tabs 4
settle four
session | grep -q '"kind":"issues"' || fail "no tab of the issues page"
session | grep -q '"kind":"graph"' || fail "no tab of the graph"
# The document's tab took its title from what the sidebar lists ("Hiring plan", spaces dropped).
for _ in $(seq 1 60); do session | grep -q '"title":"Hiringplan"' && break; sleep 0.1; done
session | grep -q '"title":"Hiringplan"' || fail "the document's tab is not named after it"

# The graph's close button: it goes, and the reopen key brings it back.
graph=$(tab_ids | sed -n 3p)
drive "clickid app-tab-close-button-$graph"
wait_tabs 3
tab_ids | grep -q "^$graph\$" && fail "the closed tab is still listed"
settle closed
drive "move 900 600
key ctrl-shift-t"
wait_tabs 4
tab_ids | grep -q "^$graph\$" || fail "the reopened tab is not the closed one"
settle reopened

# Narrow, the chips give way: the strip differs from the wide one and nothing else broke.
drive "resize 760 600"
settle narrow "700x60+0+40"
alike narrow four "700x60+0+40" && fail "the strip did not change in the narrow window"
kill -0 "$client_pid" 2>/dev/null || fail "the client ended"
echo "app tabs: opened from the palette and named, closed with the button, reopened by key, narrow"
