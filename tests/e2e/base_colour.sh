#!/usr/bin/env bash
# e2e test: labels views_graph, timeout 180 s
# End to end, a base colour of the custom theme: the settings open through the sidebar footer's
# gear, Appearance through the settings search, then all themes; the Custom card starts the custom
# theme, the Panel colour's swatch opens the picker and a press in its colour field picks a new
# colour: the window re-tints at once and theme.json keeps the colour; after a restart the window
# shows it again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
data="$work/data/vasdel"
# The theme file of this app id, wherever the data folder keeps it.
theme_file() { find "$data" -name '*theme.json' 2>/dev/null | head -n 1; }

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-base-colour \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The steps compare the page beside the sidebar (screen coordinates), which is cheaper than the
# whole screen.
e2e_screen base-colour 1150x700+350+150
# The mean colour (r g b, 0 to 255) of the page area: the settings column's surroundings, which the
# Panel colour paints.
page_rgb() {
  convert "$out/base-colour-$1.png" -crop 200x300+1250+450 +repage -resize 1x1\! -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:
}
far() {  # far <r g b> <r g b>: whether the two colours differ by more than 40 in some channel
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 40) exit 0 } exit 1 }'
}
panel_colour() { tr -d ' \n' <"$(theme_file)" 2>/dev/null | grep -o '"panel":"#[0-9a-f]*"' | head -n 1 || true; }

start_client
e2e_client_ready
drive "move 700 30"
until_matches '"GET /api/conversations' "the window did not ask for its lists" curl -s "$url/api/test/requests"
settle pages
drive "click 25 875"
step basics pages
drive "click 133 72
type Appearance
key enter"
step appearance basics
drive "clickid appearance-all-themes"
step themes appearance
# The Custom card closes the gallery's list.
drive "pscroll 900 600 -60000"
settle themes-end
drive "clickid theme-card-custom"
for _ in $(seq 1 40); do tr -d ' \n' <"$(theme_file)" 2>/dev/null | grep -q '"mode":"custom"' && break; sleep 0.1; done
tr -d ' \n' <"$(theme_file)" 2>/dev/null | grep -q '"mode":"custom"' || fail "the Custom card did not start the custom theme"
settle custom
before=$(page_rgb custom)
# The end of the page, then back up to the first colours of the custom theme.
drive "pscroll 900 600 -60000"
drive "pscroll 900 600 700"
settle colours
drive "clickid theme-token-1-swatch"
step picker colours
kept_before=$(panel_colour)
drive "clickid color-field"
# The pointer leaves the colour's row, whose hover flashes the colour in the window.
drive "move 150 700"
for _ in $(seq 1 40); do [ "$(panel_colour)" != "$kept_before" ] && break; sleep 0.1; done
[ -n "$(panel_colour)" ] && [ "$(panel_colour)" != "$kept_before" ] ||
  fail "theme.json does not keep a new Panel colour ($kept_before -> $(panel_colour)): $(cat "$(theme_file)" 2>/dev/null)"
settle picked
after=$(page_rgb picked)
far "$before" "$after" || fail "the window did not re-tint ($before -> $after)"
picked=$(panel_colour)

# The next start: the same colour, kept on this computer.
e2e_stop "$client_pid" "the client"
exec 3>&-
start_client
e2e_client_ready
drive "move 700 30"
opened again
drive "click 25 875"
settle again-settings
[ "$(panel_colour)" = "$picked" ] || fail "theme.json lost the colour after the restart: $(cat "$(theme_file)")"
again=$(page_rgb again-settings)
far "$before" "$again" || fail "after a restart the window is not in the picked colour ($before, now $again)"
echo "base colour e2e passed"
