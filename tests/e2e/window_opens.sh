#!/usr/bin/env bash
# Starts the sample host and the client on a virtual display, takes a screenshot and checks that
# the window painted something, then stops the client.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --inside "$@"
fi
shift
client=$1 host=$2 seed=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  "$host" --seed "$seed" >"$work/host.txt" &
  local host_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
  local url
  url=$(head -n 1 "$work/host.txt")
  XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e VASDEL_URL="$url" \
    "$client" >"$work/client.log" 2>&1 &
  local client_pid=$!
  local ok=1
  for _ in $(seq 1 40); do
    sleep 0.25
    kill -0 "$client_pid" 2>/dev/null || { echo "the client ended early"; cat "$work/client.log"; ok=0; break; }
    import -window root "$out/window.png" 2>/dev/null || continue
    local spread
    spread=$(convert "$out/window.png" -format "%[fx:standard_deviation]" info:)
    if awk "BEGIN{exit !($spread > 0.01)}"; then ok=2; break; fi
  done
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  kill "$host_pid" 2>/dev/null || true
  [ "$ok" = 2 ] || { echo "no window was painted"; return 1; }
  echo "window painted: $out/window.png"
}
run
