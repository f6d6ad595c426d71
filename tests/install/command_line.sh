#!/usr/bin/env bash
# The program asked for its usage or its version, as a Linux program is asked from a shell: with
# no display to open and an empty home, it prints the text, exits 0, opens no window and writes
# nothing under the home (no data folder, no running copy's pipe).
# Arguments: the program, the project's version.
set -euo pipefail
program=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

# Runs the program with no display and a home of its own; its status, output and errors in files.
run() {
  rm -rf "$work/home" && mkdir "$work/home"
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME -u XDG_RUNTIME_DIR -u KT_APP_ID \
    HOME="$work/home" timeout 60 "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  echo "$status" >"$work/status"
}
check() {  # the arguments' name, the first line expected
  local name=$1 first=$2
  [ "$(cat "$work/status")" = 0 ] || { cat "$work/err"; fail "'$name' exits with $(cat "$work/status")"; }
  [ "$(head -n 1 "$work/out")" = "$first" ] || fail "'$name' prints '$(head -n 1 "$work/out")' first, not '$first'"
  [ ! -s "$work/err" ] || { cat "$work/err"; fail "'$name' writes on standard error"; }
  [ -z "$(ls -A "$work/home")" ] || fail "'$name' writes under the home: $(cd "$work/home" && find . | tr '\n' ' ')"
}

for args in "--help" "-h" "--help vasdel://pair?code=1" "vasdel://pair?code=1 --version --help"; do
  # shellcheck disable=SC2086 # the words are the arguments
  run $args
  case "$args" in *--version*) check "$args" "vasdel $version" ;; *) check "$args" "Usage: vasdel [LINK]" ;; esac
done
run --help
grep -q -- "--version" "$work/out" || fail "the usage does not name --version"
run --version
check --version "vasdel $version"
[ "$(wc -l <"$work/out")" = 1 ] || fail "--version prints more than its line: $(cat "$work/out")"

echo "command line: --help, -h and --version print and exit 0 with no display"
