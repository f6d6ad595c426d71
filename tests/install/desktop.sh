#!/usr/bin/env bash
# End to end, the client as a desktop installs and runs it: installed into a scratch prefix, its
# program starts on a virtual display of its own, under a session bus of its own and a scratch
# XDG configuration, draws its window with the class its desktop entry names, and loads its
# modules from the prefix; the desktop's own tools (xdg-mime, xdg-open) find the installed entry
# for vasdel:// links, and a link opened while the client runs reaches its window through the
# single-instance pipe without a second copy staying up: the "Add host" prompt opens with it and
# pairs the host it names.
# Arguments: the build folder, the modules' folder under the prefix, the sample host, its seed,
# the output folder.
# Every step waits for the host, a file or the screen; nothing waits a fixed time.
set -euo pipefail
for tool in dbus-run-session:dbus-daemon update-desktop-database:desktop-file-utils xdg-open:xdg-utils \
            xwininfo:x11-utils Xvfb:xvfb import:imagemagick curl:curl; do
  command -v "${tool%%:*}" >/dev/null || { echo "FAIL: ${tool%%:*} is missing: install the Debian package ${tool#*:} (make deps)"; exit 1; }
done
# A session bus of its own: no desktop's services (its URL handlers, its tray) answer the tools or
# the client, and the bus goes with the script.
if [ -z "${install_test_bus:-}" ]; then
  exec env install_test_bus=1 dbus-run-session -- bash "$0" "$@"
fi
build=$1 moduledir=$2
source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin "" "$3" "$4" "$5"
fail() {
  echo "FAIL: $1"
  echo "--- client log"; tail -n 40 "$work/client.log" 2>/dev/null || true
  exit 1
}
entry_id=dev.vasdel.Vasdel.desktop

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "the install failed"; }
client="$prefix/bin/vasdel"
# What the package's trigger (and `make install`) does once the entry is in place.
update-desktop-database "$prefix/share/applications"

# The desktop as this script's alone: its home, configuration and data, the prefix's entries and
# nothing of a desktop session's; a link no entry takes would go to a browser, which fails here.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_DATA_DIRS="$prefix/share" XDG_RUNTIME_DIR="$work" PATH="$prefix/bin:$PATH" BROWSER=false
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=xcb

default=$(xdg-mime query default x-scheme-handler/vasdel)
[ "$default" = "$entry_id" ] || fail "xdg-mime names '$default' for vasdel:// links, not the installed $entry_id"

e2e_start_host
requests() { curl -s "$url/api/test/requests"; }

# An address with a user name in it is sent through the HTTP client library, which the client
# loads from its modules' folder: a start against one shows that the installed program finds
# its modules in the prefix. This copy runs alone (an app id of its own, no single running copy).
KT_APP_ID=vasdel-e2e-install-modules VASDEL_URL="http://e2e@${url#http://}" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
until_matches 'GET /api/workspaces' "the installed client never asked for its workspaces" requests
grep -q "$prefix/$moduledir/vasdel-curl.so" "/proc/$client_pid/maps" ||
  fail "the installed client did not load its HTTP module from $prefix/$moduledir"
e2e_stop "$client_pid" "the installed client"
client_pid=""

# Every copy the desktop starts from here on runs under this app id with its single running copy.
export KT_APP_ID=vasdel-e2e-install KT_TRAY=1
rm -f "$work/driver"; mkfifo "$work/driver"
VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
e2e_screen install
dialog_area=640x400+480+200
opened start

# The window's class is the one the entry names, so the desktop shows it as that entry (its icon
# in the task bar).
windows() { xwininfo -root -tree | grep -c '("vasdel" "vasdel")' || true; }
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$entry_id")
[ "$wm_class" = vasdel ] || fail "the entry names the window class '$wm_class'"
[ "$(windows)" = 1 ] || fail "$(windows) windows of class vasdel are open, not 1"

# The desktop opens a pairing link: the entry starts a second copy with it, which hands it to
# this one and ends, so xdg-open returns.
# The link names another computer (a second sample host) and a code it issued.
e2e_start_other_host
code=$(e2e_pairing_code "$other_url")
[ -n "$code" ] || fail "the second sample host issued no pairing code"
link="vasdel://pair?v=1&code=$code&url=${other_url#http://}"
status=0
timeout 30 xdg-open "$link" >"$work/open.log" 2>&1 || status=$?
[ "$status" = 0 ] || { cat "$work/open.log"; fail "xdg-open did not hand the link over and end (status $status)"; }
copies() {
  local n=0 exe
  for exe in /proc/[0-9]*/exe; do [ "$(readlink "$exe" 2>/dev/null)" = "$client" ] && n=$((n + 1)); done
  echo "$n"
}
[ "$(copies)" = 1 ] || fail "$(copies) copies of the client run after the link was opened"
kill -0 "$client_pid" 2>/dev/null || fail "the running client ended when the link was opened"
step prompt start "$dialog_area" "the link did not open the add-host prompt in the running window"
[ "$(windows)" = 1 ] || fail "$(windows) windows of class vasdel are open after the link, not 1"

# The prompt holds the link as opened: pairing it asks the hub for the host it names.
drive "clickid prompt-submit"
! grep -q '^DRIVER no element' "$work/client.log" || fail "$(grep '^DRIVER no element' "$work/client.log" | head -n 1)"
until_matches 'POST /api/hosts/pair' "the prompt's link was not paired through the hub" requests
hosts_text() { tr -d ' \n' <"$work/data/vasdel/vasdel-e2e-install-hosts.json"; }
until_matches '"id":"other-box"' "the hosts file does not hold the paired host" hosts_text
echo "desktop: installed under a scratch prefix, the client started with the window class its entry names and its module from the prefix; xdg-mime names the entry for vasdel:// links, and xdg-open handed a pairing link to the running window, which opened the add-host prompt with it and paired it, with no second copy left"
