#!/usr/bin/env bash
# e2e test: labels views_palette, timeout 120 s
# End to end, the command palette and the menus: start against the sample host; the palette key
# opens it; part of a space's name and Enter open that space and close the palette; the key opens
# it again and Escape closes it; a right click on a sidebar row opens its menu, hovering a row
# with nested entries opens its submenu, and Escape closes both. Screenshots of each step go to
# the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-palette \
  VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen palette
# The strip where the palette's box stands (below the top 14 %), as a pixel digest.
box() { convert "$out/palette-$1.png" -crop 640x120+480+150 +repage -format "%#" info:; }
session() { cat "$work"/data/vasdel/*.json 2>/dev/null | tr -d ' \n' || true; }

e2e_client_ready
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settle before
drive "key ctrl-k"
step open before
[ "$(box before)" != "$(box open)" ] || fail "the palette did not open"
drive "type infr"
step typed open
drive "key enter"
step chosen typed
for _ in $(seq 1 40); do session | grep -q 'w-acme-infra' && break; sleep 0.1; done
session | grep -q 'w-acme-infra' || fail "the space did not open: $(session | head -c 400)"
[ "$(box chosen)" != "$(box typed)" ] || fail "the palette stayed open"
# The space's terminal has the keyboard now, where ctrl-k is the shell's: ctrl-shift-k opens it.
drive "key ctrl-shift-k"
step again chosen
[ "$(box again)" != "$(box chosen)" ] || fail "the palette did not open again"
drive "key escape"
step closed again
[ "$(box closed)" != "$(box again)" ] || fail "escape did not close the palette"
# A right click on a sidebar row opens its menu; hovering its "Move to workspace" row opens the
# submenu beside it; Escape closes both.
# Where the row's menu and its submenu stand on the screen (the window sits at 78,48).
menu_box() { convert "$out/palette-$1.png" -crop 200x150+180+379 +repage -format "%#" info:; }
submenu_box() { convert "$out/palette-$1.png" -crop 100x26+400+607 +repage -format "%#" info:; }
drive "rclick 100 328"
step row-menu closed
[ "$(menu_box row-menu)" != "$(menu_box closed)" ] || fail "the row's menu did not open"
[ "$(submenu_box row-menu)" = "$(submenu_box closed)" ] || fail "a submenu opened without a hover"
drive "move 160 567"
step submenu row-menu
[ "$(submenu_box submenu)" != "$(submenu_box row-menu)" ] || fail "hovering Move to workspace opened no submenu"
# The pointer then leaves the sidebar, so no row under it is lit as in the first shot.
drive "key escape
move 700 600"
step menus-closed submenu
[ "$(menu_box menus-closed)" = "$(menu_box closed)" ] || fail "escape left the row's menu open"
[ "$(submenu_box menus-closed)" = "$(submenu_box closed)" ] || fail "escape left the submenu open"
echo "palette e2e passed"
