# Shared by the end-to-end scripts (sourced): each script runs on a virtual display of its own,
# keeps its files in a scratch folder that goes with it, stops the display, host and client it
# started, and drives the client through its automation pipe.

# The script's own arguments: client, host program, sample seed, output folder. Sets those, the
# scratch folder `work` and the process ids the clean-up stops, and starts the script's display.
e2e_begin() {
  client=$1 host=$2 seed=$3 out=$4
  work=$(mktemp -d)
  host_pid="" other_host_pid="" client_pid="" display_pid=""
  trap e2e_cleanup EXIT
  e2e_display
  # Each app id the script starts has finished the onboarding, so its window opens on its pages;
  # a script that walks the onboarding itself sets e2e_first_run=1 before e2e_begin.
  if [ "${e2e_first_run:-0}" != 1 ]; then
    mkdir -p "$work/data/vasdel"
    for id in $(grep -o 'KT_APP_ID=[A-Za-z0-9_.-]*' "$0" | cut -d= -f2 | sort -u); do
      printf '1\n' >"$work/data/vasdel/$id.onboarded"
    done
  fi
}

# A failed step: the reason, what the script shows of its own (the host's records it checks, a
# file the client wrote: a script defines `fail_dumps` to show them), and the client's log.
fail_dumps() { :; }
fail_client_log() { tail -n 40 "$work/client.log"; }
fail() {
  echo "FAIL: $1"
  fail_dumps || true
  echo "--- client log"; fail_client_log || true
  exit 1
}

# A virtual display of its own, 1600 x 1000, that only holders of its cookie may use. The server
# picks a free display number itself and writes it once it takes connections (-displayfd), so no
# two scripts can pick the same number, and nothing waits on a start signal that may come before
# the wait begins (a loaded machine then hangs there until the test's time limit, saying nothing).
e2e_display() {
  local number="" cookie
  cookie=$(mcookie)
  export XAUTHORITY="$work/Xauthority"
  # The server takes every cookie of the file whatever display it names; clients look theirs up
  # by number, added once the number is known.
  xauth -q add :0 . "$cookie" 2>/dev/null
  mkfifo "$work/display"
  Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -auth "$XAUTHORITY" \
    5>"$work/display" >"$work/display.log" 2>&1 &
  display_pid=$!
  read -r -t 60 number <"$work/display" || true
  if [ -z "$number" ]; then
    echo "FAIL: the virtual display did not start"; cat "$work/display.log" 2>/dev/null || true
    exit 1
  fi
  xauth -q add ":$number" . "$cookie" 2>/dev/null
  export DISPLAY=":$number"
}

e2e_cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$other_host_pid" ] && kill "$other_host_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  # The clean-up never fails the script: what did not end in time is killed outright.
  if [ -n "$display_pid" ]; then
    kill "$display_pid" 2>/dev/null || true
    e2e_await_end "$display_pid" || kill -9 "$display_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}

# e2e_await_end <pid>: waits at most 10 s for a process this script started to end; false when it
# is still there.
e2e_await_end() {
  local _
  for _ in $(seq 1 100); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" 2>/dev/null || true
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# e2e_stop <pid> <what>: stops a process this script started and waits for it to end; one that is
# still there 10 s later is killed and fails the script (the script defines `fail`).
e2e_stop() {
  kill "$1" 2>/dev/null || true
  e2e_await_end "$1" && return 0
  kill -9 "$1" 2>/dev/null || true
  fail "$2 did not end within 10 s of being stopped"
}

# The script's end of the automation pipe, as fd 3, once the client has been started on it. It is
# opened for reading as well, so the open does not wait for the client to open its end: a client
# that dies first or never gets there would otherwise hold the script at the open for ever. What
# is written waits in the pipe until the client reads it.
e2e_driver_open() {
  [ -p "$work/driver" ] || fail "no automation pipe at $work/driver"
  exec 3<>"$work/driver"
}

# driver_send <text>: writes the text to the automation pipe. A client that stopped reading leaves
# the pipe full and the write waiting: after 10 s the script fails, saying whether the client is
# still there.
driver_send() {
  local state=gone
  timeout 10 bash -c 'printf "%s" "$1" >&3' driver_send "$1" && return 0
  kill -0 "$client_pid" 2>/dev/null && state="still running"
  fail "the automation pipe did not take \"${1%%$'\n'*}\" within 10 s (the client is $state)"
}

# Starts the sample host on the seed, with the host options given (e2e_start_host --scale 100);
# sets `host_pid` and its address `url` (the script defines `fail`).
e2e_start_host() {
  "$host" --seed "$seed" "$@" >"$work/host.txt" 2>/dev/null &
  host_pid=$!
  # A host at a hundred times the sample takes a few seconds to build its records.
  for _ in $(seq 1 600); do [ -s "$work/host.txt" ] && break; sleep 0.05; done
  [ -s "$work/host.txt" ] || fail "the sample host did not start"
  url=$(head -n 1 "$work/host.txt")
}

# e2e_start_other_host: a second sample host, another computer to pair with: sets
# `other_host_pid` and its address `other_url` (the script defines `fail`).
e2e_start_other_host() {
  "$host" --seed "$seed" --id other-box --name "Other box" >"$work/other-host.txt" 2>/dev/null &
  other_host_pid=$!
  for _ in $(seq 1 600); do [ -s "$work/other-host.txt" ] && break; sleep 0.05; done
  [ -s "$work/other-host.txt" ] || fail "the second sample host did not start"
  other_url=$(head -n 1 "$work/other-host.txt")
}
# e2e_pairing_code <address>: a pairing code the host at that address issued (its offer's code).
e2e_pairing_code() {
  curl -s -X POST -H 'content-type: application/json' -d '{}' "$1/api/pairing-offers" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["code"])'
}

# e2e_client_ready: the client started reads its automation pipe (its log answers a mark); a
# client starting on a loaded machine may take a while to get there (the script defines `fail`).
e2e_client_ready() {
  local mark="ready$RANDOM" _
  driver_send "mark $mark"$'\n'
  for _ in $(seq 1 300); do
    grep -q "^MARK $mark\$" "$work/client.log" && return 0
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended before it read its automation pipe"
    sleep 0.05
  done
  fail "the client did not read its automation pipe in 15 s"
}

drive() {  # one batch of driver lines, then wait for its closing mark (the script defines `fail`)
  local mark="step$RANDOM" _
  driver_send "$(printf '%s\nmark %s\n' "$1" "$mark")"$'\n'
  for _ in $(seq 1 100); do
    grep -q "^MARK $mark\$" "$work/client.log" && return 0
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended before the driver reached \"${1%%$'\n'*}\""
    sleep 0.05
  done
  fail "the driver did not reach the end of \"${1%%$'\n'*}\" in 5 s"
}
# A batch whose clicks name elements by id: an id the window did not draw fails the run at once
# (the script defines `fail`).
clicks() {
  drive "$1"
  ! grep -q '^DRIVER no element' "$work/client.log" || fail "$(grep '^DRIVER no element' "$work/client.log" | head -n 1)"
}

# x_focus <client|window id>: the X input focus on the client's window, or on the window whose id
# is given (another program's). No window manager runs on the virtual display, so nothing makes
# the client's window the active one: the focus goes to its largest mapped top-level window, as a
# window manager would give it.
x_focus() {
  python3 - "$1" <<'PY'
import ctypes, os, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
d = x.XOpenDisplay(os.environ["DISPLAY"].encode())
root = x.XDefaultRootWindow(d)
target = int(sys.argv[1], 0) if sys.argv[1] != "client" else root
if sys.argv[1] == "client":
    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = ctypes.POINTER(ctypes.c_ulong)()
    x.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children), ctypes.byref(n))
    area = 0
    for i in range(n.value):  # the largest viewable one: the main window
        a = Attributes()
        x.XGetWindowAttributes(d, children[i], ctypes.byref(a))
        if a.map_state == 2 and a.width * a.height > area:
            target, area = children[i], a.width * a.height
x.XSetInputFocus(d, target, 2, 0)
x.XFlush(d)
PY
}

# x_focused <window id>: waits up to 5 s for the X input focus to be on that window (the script
# defines `fail`).
x_focused() {
  local _
  for _ in $(seq 1 50); do
    python3 - "$1" <<'PY' && return 0
import ctypes, os, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
d = x.XOpenDisplay(os.environ["DISPLAY"].encode())
focus, revert = ctypes.c_ulong(), ctypes.c_int()
x.XGetInputFocus(d, ctypes.byref(focus), ctypes.byref(revert))
sys.exit(0 if focus.value == int(sys.argv[1], 0) else 1)
PY
    sleep 0.1
  done
  fail "the input focus did not move to window $1"
}

# Screens. Nothing here waits a fixed time: a loaded machine may take seconds to draw a step.
# e2e_screen <prefix> [<area>]: shots go to "<out>/<prefix>-<name>.png"; <area> (a crop geometry in
# screen coordinates) is what the steps below compare when a call names none.
e2e_screen() { shot_prefix=$1 shot_area=${2:-}; }
shot_file() { printf '%s/%s-%s.png' "$out" "$shot_prefix" "$1"; }
snap() { import -window root "$(shot_file "$1")"; }
# shot_margin <area>: how many pixels two shots of <area> may differ by and still count as alike,
# so that a caret's blink or a spinner's turn is no change. A script redefines it for areas where
# nothing moves by itself.
shot_margin() { echo 300; }
# shot_fuzz: how far apart two pixels' colours may be and still count as the same colour. A script
# redefines it for screens whose colours vary more from one shot to the next.
shot_fuzz() { echo 3%; }
# alike <name> <other> [<area>] [<margin>]: whether two shots show <area> alike. The shots are
# cropped as they are read, which spares two image programs a comparison.
alike() {
  local n area=${3:-$shot_area} a b
  a=$(shot_file "$1") b=$(shot_file "$2")
  [ -n "$area" ] && a="$a[$area]" b="$b[$area]"
  n=$(compare -metric AE -fuzz "$(shot_fuzz)" "$a" "$b" null: 2>&1 || true)
  [ "$(printf '%.0f' "$n")" -lt "${4:-$(shot_margin "$area")}" ]
}
# settle <name> [<area>] [<margin>]: the screen once two shots in a row show <area> alike.
settle() { snap "$1"; settled "$@"; }
# opened <name> [<area>] [<margin>]: settle, once a client started anew has drawn its window (the
# screen around and before it is black).
opened() {
  local i
  for i in $(seq 1 100); do
    snap "$1"
    [ "$(convert "$(shot_file "$1")" -format '%[fx:maxima]' info:)" != 0 ] && { settled "$@"; return 0; }
    sleep 0.2
  done
  fail "$1: the window was not drawn"
}
# settled <name> [<area>] [<margin>]: settle, the first of the two shots being <name>'s last one.
settled() {
  local i last
  last=$(shot_file "$1-last")
  for i in $(seq 1 100); do
    sleep 0.2
    cp "$(shot_file "$1")" "$last"
    snap "$1"
    alike "$1" "$1-last" "${2:-}" "${3:-}" && { rm -f "$last"; return 0; }
  done
  # The last two shots stay beside the others under names a passing retry does not write over.
  mv "$last" "$(shot_file "$1-unsettled-before")"
  cp "$(shot_file "$1")" "$(shot_file "$1-unsettled-after")"
  fail "$1 did not settle"
}
# changed <name> <previous> [<area>] [<why>] [<margin>]: the screen once <area> differs from
# <previous>'s. The first look is at once: the step that changes it has mostly been drawn by then.
changed() {
  local i
  for i in $(seq 1 100); do
    snap "$1"
    alike "$1" "$2" "${3:-}" "${5:-}" || return 0
    sleep 0.2
  done
  fail "${4:-$1 looks the same as $2}"
}
# step <name> <previous> [<area>] [<why>] [<margin>]: the screen once <area> differs from
# <previous>'s and has stopped moving.
step() { changed "$@"; settled "$1" "${3:-}" "${5:-}"; }
# same <name> <other> [<area>] [<why>]: the screen once <area> is as <other>'s was.
same() {
  local i
  for i in $(seq 1 100); do
    snap "$1"
    alike "$1" "$2" "${3:-}" && return 0
    sleep 0.2
  done
  fail "${4:-$1 does not look like $2}"
}

# until_matches <pattern> <why> <command...>: waits up to 10 s for the command's output (an answer
# of the host, a saved file) to match an extended regular expression; a failure shows the start of
# the last output.
until_matches() {
  local pattern=$1 why=$2 i last=""
  shift 2
  for i in $(seq 1 100); do
    last=$("$@" 2>/dev/null || true)
    grep -Eq "$pattern" <<<"$last" && return 0
    sleep 0.1
  done
  fail "$why (last: ${last:0:400})"
}
