#!/bin/sh
# The compiler cache as the build runs it (scripts/compile.sh), on a small precompiled header in
# two folders, as a clone in another folder meets it: its units are served from the cache
# whichever way its header was made, and a header edited while its precompiled form was being
# made is never served under the edited text.
# Usage: compile_cache.sh <checkout> <case>; exits 77 where there is no compiler cache.
set -eu
src=$1
case=$2
cache=$(command -v ccache) || exit 77
compiler=$(command -v g++) || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_CONFIGPATH="$work/ccache.conf" CCACHE_DIR="$work/cache" CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1 CCACHE_TEMPDIR="$work/tmp"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_BASEDIR CCACHE_DEBUG
# A compiler under which, asked to, a header is rewritten (as a checkout would) just before it reads
# it or just after, while the cache is still at work.
mkdir -p "$work/bin"
cat > "$work/bin/g++" <<SH
#!/bin/sh
case " \$* " in
  *" -E "*) exec "$compiler" "\$@" ;;
esac
edit() { if [ "\${EDIT_WHEN:-}" = "\$1" ]; then sed -i 's/one/two/' "\$EDITED"; fi; }
edit before
"$compiler" "\$@" || exit
edit after
SH
chmod +x "$work/bin/g++"

# The header also reads a file outside the checkout, as every header reads the system's: its folder
# sorts between the two checkouts' ("one" < "shared" < "two"), as /usr sorts between /tmp/x and
# /work/y, so the files a header read come in another order in each folder unless the checkout's
# folder is dropped before they are put in order.
mkdir -p "$work/shared"
printf '#pragma once\n#include <string>\n' > "$work/shared/text.hpp"
checkout() {
  mkdir -p "$work/$1/src" "$work/$1/build"
  printf '#pragma once\n#include <text.hpp>\ninline std::string word() { return "one"; }\n' > "$work/$1/src/word.hpp"
  printf '#include <cstdio>\n#include "word.hpp"\nint main() { std::puts(word().c_str()); }\n' > "$work/$1/src/main.cpp"
  printf '#include "word.hpp"\n' > "$work/$1/build/pch.hxx"
}
# Compiles as the build does: absolute paths, the checkout as the cache's base.
compile() {
  dir=$work/$1
  shift
  (cd "$dir/build" && CCACHE_BASEDIR="$dir" sh "$src/scripts/compile.sh" "$cache" "$work/bin/g++" "$@")
}
header() {
  compile "$1" -I"$work/$1/src" -isystem "$work/shared" -x c++-header -include "$work/$1/build/pch.hxx" \
    -MD -MT pch.hxx.gch -MF pch.hxx.gch.d -o pch.hxx.gch -c "$work/$1/build/pch.hxx"
}
unit() {
  compile "$1" -I"$work/$1/src" -isystem "$work/shared" -Winvalid-pch -include "$work/$1/build/pch.hxx" \
    -MD -MT main.o -MF main.o.d -o main.o -c "$work/$1/src/main.cpp"
}
hits() {
  "$cache" --print-stats | awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { n += $2 } END { print n + 0 }'
}
fail() {
  echo "FAIL: $*"
  exit 1
}

checkout one
checkout two
# The folders' files were there before the build began, as a clone's are: the clock that stamps a
# file moves in ticks of milliseconds, and a file stamped in the tick the compile began in counts
# as rewritten while it ran (so the header would get a digest of its bytes).
find "$work/one" "$work/two" "$work/shared" -type f -exec touch -d '1 minute ago' {} +
case $case in
  header_made_with_cache_off|header_made_anew)
    header one
    unit one
    # The second folder's header is made anew (its entry gone, or the cache off for it): its bytes
    # differ from the first folder's, its text does not.
    if [ "$case" = header_made_with_cache_off ]; then
      CCACHE_DISABLE=1 header two
    else
      CCACHE_RECACHE=1 header two
    fi
    cmp -s "$work/one/build/pch.hxx.gch.sum" "$work/two/build/pch.hxx.gch.sum" ||
      fail "the two folders' headers have digests of their own"
    before=$(hits)
    unit two
    [ "$(hits)" -gt "$before" ] || fail "the second folder's unit was compiled again"
    ;;
  header_edited_before_read|header_edited_after_read)
    # The first folder's header is made while its text is edited; the second folder holds the
    # text the header was not made from and must not be handed it, nor the units built on it.
    if [ "$case" = header_edited_before_read ]; then when=before; text=one; else when=after; text=two; fi
    EDIT_WHEN=$when EDITED="$work/one/src/word.hpp" header one
    # (Edited after it was read, the first folder's header is stale until its next build.)
    if [ $when = before ]; then unit one; fi
    sed -i "s/one/$text/" "$work/two/src/word.hpp"
    header two
    unit two
    (cd "$work/two/build" && "$compiler" -o main main.o)
    [ "$("$work/two/build/main")" = "$text" ] || fail "the second folder was handed a header made from other text"
    ;;
  *)
    fail "no case $case"
    ;;
esac
echo "ok $case"
