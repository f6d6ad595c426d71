#!/usr/bin/env bash
# e2e test: labels views_listing, timeout 240 s
# End to end, the agents listing of a host with four hundred times the sample's records
# (`vasdel-test-host --scale 400`: about 2,400 agents in the workspace, more than the page sorts
# and filters at once): the page opens from the sidebar; a click on the Title header sorts it and
# the rows follow it; a search typed a key at a time, each key taken within the driver's wait, leaves
# exactly the agents whose texts hold every word (worked out here from the host's own records), and
# nothing else in sight; emptying the search brings the rest back. Sorting and searching send the
# host nothing. Every step waits for the screen, a saved file or the host; nothing waits a fixed
# time. Screenshots of each step go to the output folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

e2e_start_host --scale 400
filters() { cat "$work"/data/vasdel/*filters.json 2>/dev/null | tr -d '\n'; }
# What the host was asked that is not a read.
writes() { curl -s "$url/api/test/requests" | tr ',' '\n' | grep -Ev '"(GET|HEAD) ' | grep -c . || true; }

start_client() {
  rm -f "$work/driver"; mkfifo "$work/driver"
  QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" KT_APP_ID=vasdel-e2e-agents-scale \
    KT_WORKSPACE=w-acme VASDEL_URL="$url" KT_DRIVER="$work/driver" "$client" >>"$work/client.log" 2>&1 &
  client_pid=$!
  e2e_driver_open
}
# The page beside the sidebar (the window sits at 78,48 on the screen).
page_area=1150x760+350+100
e2e_screen agents-scale "$page_area"

# The host's own records: the workspace's agents, each with the texts the page's search reads
# (its title, its space's name, that space's branch, its last action), and the query: the rarest
# word of one agent's title with its space's name, so that few agents hold both and all of them
# are in sight at once.
curl -s "$url/api/conversations" >"$work/conversations.json"
curl -s "$url/api/spaces?workspace=w-acme" >"$work/spaces.json"
python3 - "$work" <<'EOF' || fail "the host's records give no query to search by"
import collections, json, sys
work = sys.argv[1]
conversations = json.load(open(f"{work}/conversations.json"))
listing = json.load(open(f"{work}/spaces.json"))
spaces = {}
def walk(items):
    for s in items:
        spaces[s["id"]] = s
        walk(s.get("children", []))
for group in listing.get("groups", []):
    walk(group.get("spaces", []))
walk(listing.get("ungrouped", []))
def texts(c):
    space = spaces[c["spaceId"]]
    name = "Documents" if space.get("kind") == "brain" else space.get("name", "")
    branch = (space.get("git") or {}).get("branch") or ""
    label = c.get("title") or "New conversation"
    tab = c.get("tab") or {}
    if tab.get("labelSource") == "name":
        label = tab.get("label", label)
    return " ".join([label, "", name, branch, c.get("lastAction") or ""]).lower()
agents = [c for c in conversations if c["spaceId"] in spaces and not c.get("archived")]
if len(agents) <= 2000:
    sys.exit(f"only {len(agents)} agents in the workspace")
words = collections.Counter(w for c in agents for w in set((c.get("title") or "").lower().split()))
def shown(query):
    q = query.lower().split()
    return [c["id"] for c in agents if all(w in texts(c) for w in q)]
best = None
for c in agents:
    title_words = [w for w in (c.get("title") or "").lower().split() if w.isascii() and len(w) > 3]
    name = spaces[c["spaceId"]].get("name", "")
    if not title_words or not name.isascii() or spaces[c["spaceId"]].get("kind") == "brain":
        continue
    query = min(title_words, key=lambda w: words[w]) + " " + name
    ids = shown(query)
    if 2 <= len(ids) <= 8 and (best is None or len(ids) > len(best[1])):
        best = (query, ids)
if best is None:
    sys.exit("no query leaves between two and eight agents")
query, ids = best
# An agent that holds the first word only: the search must leave it out.
first = query.split()[0]
others = [c["id"] for c in agents if first in texts(c) and c["id"] not in ids][:3]
open(f"{work}/query.txt", "w").write(query)
open(f"{work}/shown.txt", "w").write("\n".join(ids) + "\n")
open(f"{work}/hidden.txt", "w").write("\n".join(others) + "\n")
EOF
query=$(cat "$work/query.txt")
echo "query \"$query\": $(wc -l <"$work/shown.txt") agents, $(grep -c . "$work/hidden.txt") left out"

start_client
until_matches 'GET /api/conversations' "the client never asked for the conversations" curl -s "$url/api/test/requests"
opened start
clicks "clickid tab-Agents"
clicks "clickid tab-page-Agents"
step agents start "" "the agents listing did not open"
before=$(writes)

clicks "clickid list-head-2"
step sorted agents "" "sorting by the title changed nothing"

clicks "clickid listing-search"
# One key at a time: each is taken (the driver's mark comes back) while the list is sorted and
# filtered aside.
for ((i = 0; i < ${#query}; i++)); do
  drive "type ${query:i:1}"
done
step searched sorted "" "the search did not narrow the rows"
until_matches "\"query\": *\"$(sed 's/[.[\*^$()+?{}|]/\\&/g' <<<"$query")\"" "the search is not in filters.json" filters
# Every agent the search keeps is drawn, and the agents holding only its first word are not.
missing() {
  local id
  : >"$work/missing.txt"
  while read -r id; do
    [ -n "$id" ] || continue
    drive "rclickid list-conversation-$id"
    grep -q "^DRIVER no element list-conversation-$id\$" "$work/client.log" && echo "$id" >>"$work/missing.txt"
  done <"$1"
  cat "$work/missing.txt"
}
lines() { grep -c . "$1" || true; }
[ -z "$(missing "$work/shown.txt")" ] || fail "agents the search keeps are not shown: $(tr '\n' ' ' <"$work/missing.txt")"
hidden_count=$(lines "$work/hidden.txt")
[ "$(missing "$work/hidden.txt" | grep -c . || true)" = "$hidden_count" ] ||
  fail "agents the search leaves out are shown: $(grep -vxFf "$work/missing.txt" "$work/hidden.txt" | tr '\n' ' ')"

# Emptying the search brings every agent back, still sorted by the title.
drive "key ctrl-a
key backspace"
step cleared searched "" "emptying the search did not bring the rows back"
until_matches '"agents": *\{ *"query": *""' "the emptied search is not in filters.json" filters
[ "$(writes)" = "$before" ] || fail "sorting or searching sent the host something: $(curl -s "$url/api/test/requests" | tr ',' '\n' | grep -Ev '"(GET|HEAD) ' | tail -n 3)"
echo "agents at scale: about 2,400 agents sorted by the title, searched a key at a time to exactly the agents holding \"$query\" and back, the host asked for nothing"
