#!/usr/bin/env bash
# Builds the two markdown libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and runs
# each for the given seconds (default 30) over its seed corpus: the block editor's markdown and
# inline markup (tests/fixtures/markdown_blocks), and the forge text conversion
# (tests/fixtures/forge_markdown).
#   bash tests/fuzz/build_markdown_fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ not found: no fuzz build"; exit 0; }
mkdir -p "$out"
flags=(-std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" -include "$root/tests/fuzz/expected_shim.hpp")
core=("$root/src/core/text.cpp" "$root/src/core/unicode_case.cpp" "$root/src/core/error.cpp")
clang++ "${flags[@]}" "$root/tests/fuzz/markdown_blocks_fuzz.cpp" "$root/src/views/editor/markdown_blocks.cpp" \
  "$root/src/views/editor/blocks.cpp" "$root/src/views/editor/rich_text.cpp" "${core[@]}" -lfmt \
  -o "$out/markdown_blocks_fuzz"
clang++ "${flags[@]}" "$root/tests/fuzz/forge_markdown_fuzz.cpp" "$root/src/views/model/forge/forge_convert.cpp" \
  "$root/src/views/model/forge/forge_markdown.cpp" "$root/src/views/model/forge/html_markdown.cpp" "${core[@]}" \
  -lcmark-gfm-extensions -lcmark-gfm -lfmt -o "$out/forge_markdown_fuzz"
for target in markdown_blocks forge_markdown; do
  work="$out/${target}_corpus"
  mkdir -p "$work"
  # -timeout fails any single input slower than 10 s.
  "$out/${target}_fuzz" -max_total_time="${1:-30}" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    "$work" "$root/tests/fixtures/$target"
done
