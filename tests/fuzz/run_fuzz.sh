#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, tests/fuzz/libfuzzer) into build-fuzz/ and
# runs one for the given seconds (default 60) over its seed corpus in tests/fixtures, keeping what
# it finds in build-fuzz/<target>_corpus and any crash input in build-fuzz/<target>-crash-*.
#   bash tests/fuzz/run_fuzz.sh <term|json|remote|agent_commands|markdown_blocks|forge_markdown> [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build-fuzz"
target="${1:?name a target}"
command -v clang++ >/dev/null || { echo "clang++ not found: no fuzz build"; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root/tests/fuzz/libfuzzer" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "-DVASDEL_SOURCE_DIR=$root" \
  "${launcher[@]}" >/dev/null
cmake --build "$out" -j 2 --target "${target}_fuzzer"
case "$target" in
  term) corpus=term/fuzz; flags=(-dict="$root/tests/fuzz/term/term.dict") ;;
  json) corpus=json/fuzz; flags=(-max_len=4096) ;;
  remote) corpus=remote/fuzz; flags=(-max_len=4096) ;;
  agent_commands) corpus=agent_commands; flags=(-max_len=1048576) ;;
  *) corpus="$target"; flags=(-max_len=65536) ;;
esac
work="$out/${target}_corpus"
mkdir -p "$work"
# -timeout fails any single input slower than 10 s.
"$out/${target}_fuzzer" -max_total_time="${2:-60}" -timeout=10 -rss_limit_mb=4096 "-artifact_prefix=$out/${target}-" \
  "${flags[@]}" "$work" "$root/tests/fixtures/$corpus"
