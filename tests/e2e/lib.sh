# Shared by the end-to-end scripts (sourced): each script runs itself again under a virtual
# display, keeps its files in a scratch folder that goes with it, stops the host and client it
# started, and drives the client through its automation pipe.

# The script's own arguments: client, host program, sample seed, output folder. Sets those, the
# scratch folder `work` and the process ids the clean-up stops.
e2e_begin() {
  if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --inside "$@"
  fi
  shift
  client=$1 host=$2 seed=$3 out=$4
  work=$(mktemp -d)
  host_pid="" client_pid=""
  # Each app id the script starts has finished the onboarding, so its window opens on its pages;
  # a script that walks the onboarding itself sets e2e_first_run=1 before e2e_begin.
  if [ "${e2e_first_run:-0}" != 1 ]; then
    mkdir -p "$work/data/vasdel"
    for id in $(grep -o 'KT_APP_ID=[A-Za-z0-9_.-]*' "$0" | cut -d= -f2 | sort -u); do
      printf '1\n' >"$work/data/vasdel/$id.onboarded"
    done
  fi
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}

# Starts the sample host on the seed; sets `host_pid` and its address `url` (the script defines
# `fail`).
e2e_start_host() {
  "$host" --seed "$seed" >"$work/host.txt" 2>/dev/null &
  host_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
  [ -s "$work/host.txt" ] || fail "the sample host did not start"
  url=$(head -n 1 "$work/host.txt")
}

drive() {  # one batch of driver lines, then wait for its closing mark (the script defines `fail`)
  local mark="step$RANDOM"
  printf '%s\nmark %s\n' "$1" "$mark" >&3
  for _ in $(seq 1 100); do
    grep -q "^MARK $mark\$" "$work/client.log" && return 0
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended"
    sleep 0.05
  done
  fail "the driver did not reach $mark"
}
