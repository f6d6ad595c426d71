#!/usr/bin/env bash
# e2e test: labels views_sidebar, timeout 150 s
# End to end, the host switcher against the sample host as this computer's server: the sidebar's
# host menu lists this computer and the hosts of its server's hub (the menu's opening syncs the
# hub into the hosts file); "Add host…" with an address that does not answer is refused with the
# hub's reason and the prompt stays; an address and its code pair through the hub, which then
# lists the new host with that address; the hosts file keeps it as a hub host reached through this
# computer's server, and the window switches to it.
# Every step waits for the host, a file or the screen; nothing waits a fixed time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host
# Another computer to pair with.
e2e_start_other_host
# The hub's hosts as "id name urls" lines.
hub() {
  curl -s "$url/api/hosts" |
    python3 -c 'import json, sys; [print(h["id"], h["name"], ",".join(h.get("urls", []))) for h in json.load(sys.stdin)]'
}
hosts_file="$work/data/vasdel/vasdel-e2e-hosts-hosts.json"
# The hosts file as one line; its tokens (none here) would be sealed.
hosts_text() { tr -d ' \n' <"$hosts_file"; }

rm -f "$work/driver"; mkfifo "$work/driver"
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-hosts \
  KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
client_pid=$!
e2e_driver_open
# The sidebar's column of the screen (the window sits at 78,48) and the dialog's middle.
sidebar_area=300x600+80+48
dialog_area=640x400+480+200
e2e_screen hosts "$sidebar_area"

drive "resize 1440 900"
until_matches 'GET /api/workspaces' "the client never asked for its workspaces" curl -s "$url/api/test/requests"
settle start

# The menu: this computer, then the hub's two hosts, which the opening copied into the hosts file.
clicks "clickid host-switcher"
step menu start "" "the host menu did not open"
until_matches '"hubServer":"fake-host"' "the hub was not synced into the hosts file" hosts_text
hosts_text | grep -q '"id":"laptop"' || fail "the hub's laptop is not in the hosts file: $(hosts_text)"
hosts_text | grep -q '"id":"build-box"' || fail "the hub's build box is not in the hosts file: $(hosts_text)"

# "Add host…": an address that does not answer is refused by the hub, which says why; the prompt
# stays open with what was typed, and nothing is added.
clicks "clickid menu-row-Add host…"
step prompt menu "$dialog_area" "the add-host prompt did not open"
clicks "type http://127.0.0.1:9 abcde-fghjk"
listed=$(hub | wc -l)
clicks "clickid prompt-submit"
until_matches 'POST /api/hosts/pair' "the prompt did not ask the hub to pair" curl -s "$url/api/test/requests"
step refused prompt "$dialog_area" "the prompt did not say why the pairing failed"
[ "$(hub | wc -l)" = "$listed" ] || fail "the hub took a host that does not answer: $(hub)"
hosts_text | grep -q '"id":"other-box"' && fail "the hosts file holds a host that was not paired"
# Still the prompt (its button is there): what was typed is replaced by another computer's
# address and the code it issued, typed as two groups.
clicks "clickid prompt-input
key ctrl-a"
code=$(e2e_pairing_code "$other_url")
[ -n "$code" ] || fail "the second sample host issued no pairing code"
clicks "type $other_url ${code:0:5}-${code:5}"
clicks "clickid prompt-submit"
# The hub took the pairing with the address and the code as the host's list now shows.
until_matches "^other-box Other box $other_url\$" "the hub does not list the paired host" hub
until_matches '"id":"other-box"' "the hosts file does not hold the paired host" hosts_text
hosts_text | grep -q "\"via\":\"$url\"" || fail "the paired host is not reached through this computer's server: $(hosts_text)"
until_matches '"selected":"other-box"' "the window did not switch to the paired host" hosts_text
settle paired
# Back to this computer, which the menu names after its server's own entry.
clicks "clickid host-switcher"
step menu-again paired "" "the host menu did not open again"
clicks "clickid menu-row-Fake host"
until_matches '"selected":null' "the window did not switch back to this computer" hosts_text
step back menu-again "" "the window did not come back to this computer's pages"
echo "hosts: the host menu listed this computer and the hub's hosts, synced into the hosts file; an address that does not answer was refused in the prompt; an address and code paired through the hub, which lists the new host, the window switched to it and back to this computer"
