#!/usr/bin/env bash
# e2e test: labels views_blocks, timeout 90 s
# The building blocks' gallery in the real window (KT_GALLERY=1) against the sample host: every
# icon in sight is drawn and no text runs out of its box, in the dark theme and, after a click on
# the gallery's own switch, in the light one; the two screenshots differ across the page.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

# A failure shows the whole client log.
fail_client_log() { cat "$work/client.log"; }

"$host" --seed "$seed" >"$work/host.txt" &
host_pid=$!
for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
url=$(head -n 1 "$work/host.txt")

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-gallery VASDEL_URL="$url" \
  KT_DRIVER="$work/driver" KT_GALLERY=1 \
  "$client" >"$work/client.log" 2>&1 &
client_pid=$!

# The gallery reports on standard error after its first whole frame in each theme it shows.
reports() { grep -c '^GALLERY ' "$work/client.log" || true; }
wait_report() {  # the count of reports before, the theme expected
  for _ in $(seq 1 100); do
    if [ "$(reports)" -gt "$1" ]; then
      line=$(grep '^GALLERY ' "$work/client.log" | tail -n 1)
      grep -q "^GALLERY theme=$2 " <<<"$line" || fail "expected the $2 theme: $line"
      echo "$line" >"$work/report.txt"
      return 0
    fi
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended early"
    sleep 0.1
  done
  fail "no gallery report for the $2 theme"
}
check_report() {
  local line texts icons drawn overflowing
  line=$(cat "$work/report.txt")
  texts=$(sed -E 's/.* texts=([0-9]+).*/\1/' <<<"$line")
  icons=$(sed -E 's/.* icons=([0-9]+).*/\1/' <<<"$line")
  drawn=$(sed -E 's/.* drawn=([0-9]+).*/\1/' <<<"$line")
  overflowing=$(sed -E 's/.* overflowing=([0-9]+).*/\1/' <<<"$line")
  [ "$texts" -gt 100 ] || fail "too few texts: $line"
  [ "$icons" -gt 50 ] || fail "too few icons: $line"
  [ "$drawn" = "$icons" ] || fail "icons not drawn: $line"
  [ "$overflowing" = 0 ] || fail "texts out of their boxes: $line"
}

# The first frame, in whichever theme the window starts.
for _ in $(seq 1 100); do [ "$(reports)" -gt 0 ] && break; sleep 0.1; done
[ "$(reports)" -gt 0 ] || fail "no gallery report"
first=$(grep '^GALLERY ' "$work/client.log" | head -n 1 | sed -E 's/^GALLERY theme=([a-z]+).*/\1/')

# The switch sits at the page's top left: "Dark", then "Light".
e2e_driver_open
if [ "$first" != dark ]; then
  n=$(reports)
  driver_send $'click 35 25\n'
  wait_report "$n" dark
else
  grep '^GALLERY ' "$work/client.log" | head -n 1 >"$work/report.txt"
fi
check_report
dark=$(cat "$work/report.txt")
e2e_screen gallery
settle dark

n=$(reports)
driver_send $'click 84 25\n'
wait_report "$n" light
check_report
light=$(cat "$work/report.txt")
settle light
exec 3>&-

# Re-tinted: most of the window changed.
changed=$(compare -metric AE "$out/gallery-dark.png" "$out/gallery-light.png" null: 2>&1 || true)
total=$(identify -format '%[fx:w*h]' "$out/gallery-dark.png")
awk "BEGIN{exit !($changed > $total * 0.5)}" || fail "the theme switch changed only $changed of $total pixels"
kill -0 "$client_pid" 2>/dev/null || fail "the client ended"
echo "gallery: $dark | $light | $changed of $total pixels changed"
