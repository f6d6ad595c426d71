#!/usr/bin/env bash
# Builds the JSON libFuzzer target with clang (ASan + UBSan) into build-fuzz/, and runs it over
# the corpus in tests/fixtures/json/fuzz for the given seconds (default: the corpus once).
#   bash tests/fuzz/build_json_fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ not found: no fuzz build"; exit 0; }
mkdir -p "$out"
clang++ -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -include "$root/tests/fuzz/expected_shim.hpp" \
  "$root/tests/fuzz/json_fuzz.cpp" "$root"/src/json/*.cpp "$root/src/core/text.cpp" -lfmt -o "$out/json_fuzz"
corpus="$root/tests/fixtures/json/fuzz"
if [ "${1:-0}" -gt 0 ]; then
  work="$out/json_corpus"
  mkdir -p "$work"
  "$out/json_fuzz" -max_total_time="$1" -max_len=4096 "$work" "$corpus"
else
  "$out/json_fuzz" -runs=0 "$corpus"
  "$out/json_fuzz" $(find "$corpus" -type f)
fi
