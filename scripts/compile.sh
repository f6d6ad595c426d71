#!/bin/sh
# Runs a compile through the compiler cache ($1).
#
# The compile that makes a precompiled header is cached only under the strict rule, that no file
# it read changed while it ran: one made while a checkout, a rebase or an editor rewrote a header
# would otherwise be kept under the new text while holding the old, and handed to every folder
# whose sources hash the same; every unit built on it then defines that header's classes twice.
# Other units keep the looser rule, so that a header made moments before them is no reason to skip
# the cache.
#
# The compiler writes a precompiled header differently every time, even from the same text in the
# same folder, and the cache knows a unit built on one by its bytes: a header made anew in one
# folder (its entry evicted, refused under the strict rule, or made with the cache off) would
# make every unit built on it miss. So next to the header goes "<header>.sum", a digest of the
# text it was made from (every file it read and the command, the checkout's folder left out),
# which the cache reads instead of the header's bytes. A header made while a file it read changed
# gets a digest of its own bytes instead: no unit built on it is handed to another folder.
cache=$1
shift
prev=
out=
deps=
for arg in "$@"; do
  case "$prev" in
    -o) out=$arg ;;
    -MF) deps=$arg ;;
  esac
  prev=$arg
done
case "$out" in
  *.gch) ;;
  *) exec "$cache" "$@" ;;
esac

sum="$out.sum"
rm -f "$sum"
started=$(mktemp)
trap 'rm -f "$started"' EXIT
CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros "$cache" "$@" || exit
[ -n "$deps" ] && [ -f "$deps" ] || exit 0
base=${CCACHE_BASEDIR:+$CCACHE_BASEDIR/}
changed=
# The files it read, absolute: the cache compiles with paths relative to the build folder, the
# compiler alone with the paths as given.
files=$(sed -e 's/^[^:]*: *//' -e 's/\\$//' "$deps" | tr ' ' '\n' | grep -v '^$' | xargs realpath -ms -- | LC_ALL=C sort -u)
for file in $files; do
  [ "$started" -nt "$file" ] || changed=1
done
# The same files named as the digest names them, the checkout's folder left out, and put in order
# only then: in order by their absolute names, the checkout's files would come before the system's
# in one folder (/tmp/x) and after them in another (/work/y).
named=$(for file in $files; do printf '%s\n' "${file#"$base"}"; done | LC_ALL=C sort -u)
{
  if [ -n "$changed" ]; then
    cat "$out"
  else
    if [ -n "$base" ]; then printf '%s\n' "$*" | sed "s|$base||g"; else printf '%s\n' "$*"; fi
    for file in $named; do
      printf '%s\n' "$file"
      case $file in
        /*) cat "$file" ;;
        *) cat "$base$file" ;;
      esac
    done
  fi
} | sha256sum > "$sum.tmp" && mv -f "$sum.tmp" "$sum"
