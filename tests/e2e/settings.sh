#!/usr/bin/env bash
# e2e test: labels views_settings, timeout 180 s
# End to end, the first start through to the settings: with a data folder that has never been
# used, the window opens on the onboarding; Enter walks its eight steps; the phone step's QR code
# decodes (with zbarimg when it is installed) to the pairing link of the offer the host made; the
# last step lands on the pages. Then the settings open ("g s"), the settings search opens
# Appearance, a click on the Dark card turns the window dark and ctrl-= twice sets the zoom to
# 120 %; after a restart there is no onboarding and the theme and the zoom are kept.
set -euo pipefail
e2e_first_run=1
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
data="$work/data/vasdel"
marker="$data/vasdel-e2e-settings.onboarded"

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-settings \
    VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The onboarding's heading strip and the page beside the sidebar (screen coordinates): the steps
# compare these, which is cheaper than the whole screen.
HEADING=900x120+350+150 PAGE=1150x700+350+150
e2e_screen settings "$PAGE"
# Where the window sits on the screen (the screen around it is black): "X Y".
origin() { convert "$out/settings-$1.png" -trim -format "%X %Y\n" info: | tr -d '+'; }
# The mean lightness of a strip of the page area, 0 (black) to 1 (white).
page_light() { convert "$out/settings-$1.png" -crop 600x200+700+500 +repage -colorspace gray -format "%[fx:mean]" info:; }

start_client
e2e_client_ready
opened 0-welcome "$HEADING"
previous=0-welcome
for step in 1-usage 2-check 3-workspace 4-capacity 5-appearance 6-phone; do
  drive "key enter"
  step "$step" "$previous" "$HEADING"
  previous=$step
done

# The phone step's code is the pairing link of the offer the host holds.
offers=$(curl -s "$url/api/pairing-offers")
code=$(echo "$offers" | grep -o '"code": *"[^"]*"' | head -n 1 | sed 's/.*"\([^"]*\)"$/\1/')
[ -n "$code" ] || fail "the phone step made no pairing offer: $offers"
# The code is drawn once the offer is back: the phone step's shot is the screen after it.
settle 6-phone
if command -v zbarimg >/dev/null; then
  link=$(zbarimg --raw -q "$out/settings-6-phone.png" || true)
  case "$link" in
    vasdel://pair\?*) ;;
    *) fail "the QR code does not read as a pairing link: '$link'" ;;
  esac
  plain=$(echo "$code" | tr -d '-')
  echo "$link" | tr -d '-' | grep -q "$plain" || fail "the QR code's link does not carry the offer's code $code: $link"
else
  echo "zbarimg is not installed: the QR code's modules are checked by the views' tests only"
fi

drive "key enter"
step 7-ready 6-phone "$HEADING"
drive "key enter"
for _ in $(seq 1 40); do [ -e "$marker" ] && break; sleep 0.1; done
[ -e "$marker" ] || fail "finishing wrote no marker"
step pages 7-ready

# The settings through the sidebar footer's gear (the last step left the focus in the agent's
# terminal, which takes the keys), then Appearance through the settings search.
read -r ox oy < <(origin pages)
drive "click 25 875"
step basics pages
drive "click 133 72
type Appearance
key enter"
step appearance basics
before=$(page_light appearance)
# The Dark card is the only card drawn in the dark base's own background (#09090a) besides the
# right half of the System card: its centre is a third of that span in from its right end.
read -r dw dh dx dy < <(convert "$out/settings-appearance.png" -fill white -fuzz 1% +opaque "#09090a" -fill black -opaque "#09090a" \
  -negate -trim -format "%w %h %X %Y\n" info: | tr -d '+')
[ "${dw:-0}" -gt 40 ] || fail "no theme card in the dark base's colours on the Appearance page"
cx=$((dx + dw - dw / 3 - ox)); cy=$((dy + dh / 2 - oy))
drive "click $cx $cy"
step dark appearance
after=$(page_light dark)
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a < b - 0.3) }' || fail "the window did not turn dark ($before -> $after)"
grep -q '"mode": "dark"' "$data/vasdel-e2e-settings.theme.json" 2>/dev/null || grep -rq '"mode": "dark"' "$data" ||
  fail "theme.json does not keep the dark theme"
drive "key ctrl-=
key ctrl-="
step zoomed dark
for _ in $(seq 1 40); do grep -rq '"zoom_percent": 120' "$data" && break; sleep 0.1; done
grep -rq '"zoom_percent": 120' "$data" || fail "layout.json does not keep the 120 % zoom"

# The next start: no onboarding, the dark theme and the zoom as they were.
e2e_stop "$client_pid" "the client"
exec 3>&-
start_client
e2e_client_ready
opened again
again=$(page_light again)
awk -v a="$again" 'BEGIN { exit !(a < 0.3) }' || fail "the dark theme was not kept ($again)"
[ ! -e "$out/settings-again.png" ] || [ "$(convert "$out/settings-again.png" -crop 900x120+350+150 +repage -format "%#" info:)" != \
  "$(convert "$out/settings-0-welcome.png" -crop 900x120+350+150 +repage -format "%#" info:)" ] || fail "the onboarding showed again"
grep -rq '"zoom_percent": 120' "$data" || fail "the zoom was not kept"
echo "settings e2e passed"
