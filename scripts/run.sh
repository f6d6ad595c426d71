#!/usr/bin/env bash
# Starts the bundled sample host on a free port and the client against it; stops the host when
# the client exits. The sample keeps its own app id, so its hosts and layout stay apart from the
# user's real ones. Arguments after the build folder go to the host (`make run HOST_ARGS='--scale
# 100'`: see `vasdel-test-host --help`).
set -euo pipefail
build_dir=${1:-build}
shift || true
seed=${VASDEL_SAMPLE_SEED:-tests/fixtures/remote/sample-host.json}

out=$(mktemp)
# --recent: the sample's times move to now, so its conversations read as today's.
"$build_dir/vasdel-test-host" --seed "$seed" --recent "$@" >"$out" &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true; rm -f "$out"' EXIT

url=""
for _ in $(seq 1 100); do
  url=$(head -n 1 "$out" 2>/dev/null || true)
  [ -n "$url" ] && break
  kill -0 "$host_pid" 2>/dev/null || { echo "the sample host did not start" >&2; exit 1; }
  sleep 0.05
done
[ -n "$url" ] || { echo "the sample host did not answer" >&2; exit 1; }
echo "sample host at $url"
KT_APP_ID=${KT_APP_ID:-vasdel-sample} VASDEL_URL="$url" "$build_dir/vasdel"
