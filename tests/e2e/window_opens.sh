#!/usr/bin/env bash
# e2e test: labels -, timeout 90 s
# Starts the sample host and the client on a virtual display, checks that the window painted
# something, then drives it through the automation driver: the marks come back on standard error
# in order around the synthetic input, and the client keeps running through all of it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

# A failure shows the whole client log.
fail_client_log() { cat "$work/client.log"; }

"$host" --seed "$seed" >"$work/host.txt" &
host_pid=$!
for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
url=$(head -n 1 "$work/host.txt")

# A data folder an older version (or the user) left open to others.
chmod 755 "$work/data/vasdel"
chmod 644 "$work/data/vasdel/vasdel-e2e.onboarded"

mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e VASDEL_URL="$url" \
  KT_DRIVER="$work/driver" KT_TIMING=1 KT_FRAMES=1 \
  "$client" >"$work/client.log" 2>&1 &
client_pid=$!

painted=0
for _ in $(seq 1 40); do
  sleep 0.25
  kill -0 "$client_pid" 2>/dev/null || fail "the client ended early"
  import -window root "$out/window.png" 2>/dev/null || continue
  spread=$(convert "$out/window.png" -format "%[fx:standard_deviation]" info:)
  if awk "BEGIN{exit !($spread > 0.01)}"; then painted=1; break; fi
done
[ "$painted" = 1 ] || fail "no window was painted"
echo "window painted: $out/window.png"
# By its window the client has made its data folder, and what it holds, its owner's alone.
for entry in "$work/data/vasdel:700" "$work/data/vasdel/vasdel-e2e.onboarded:600"; do
  mode=$(stat -c %a "${entry%:*}")
  [ "$mode" = "${entry##*:}" ] || fail "${entry%:*} has mode $mode, not ${entry##*:}"
done
# The first frame names itself the data frame when it shows the host's spaces already.
grep -Eq '^TIMING (first|data)_frame_ms=[0-9]' "$work/client.log" || fail "no start-up timing line"
grep -q '^FRAME [0-9.]* page=' "$work/client.log" || fail "no frame timing line"

# The driver reads the pipe line by line; a line is taken only after the last one's steps ran.
e2e_driver_open
driver_send "$(cat <<'EOF'
mark begin
move 700 450
click 720 450
dclick 300 300
scroll 700 450 -3
key ctrl-k
key g
key s
type hello world
drag 100 100 400 300
resize 1200 800
wait 50
mark end
EOF
)"$'\n'
exec 3>&-

for _ in $(seq 1 40); do
  grep -q '^MARK end$' "$work/client.log" && break
  kill -0 "$client_pid" 2>/dev/null || fail "the client ended while driven"
  sleep 0.1
done
marks=$(grep '^MARK ' "$work/client.log" | tr '\n' '|')
[ "$marks" = "MARK begin|MARK end|" ] || fail "marks out of order: $marks"
kill -0 "$client_pid" 2>/dev/null || fail "the client ended while driven"
echo "driven: $marks"
