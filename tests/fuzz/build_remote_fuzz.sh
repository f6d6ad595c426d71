#!/usr/bin/env bash
# Builds the remote libFuzzer target (tunnel frames, pairing links) with clang, ASan and UBSan
# into build-fuzz/, and runs it over tests/fixtures/remote/fuzz for the given seconds (default:
# the corpus once).
#   bash tests/fuzz/build_remote_fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ not found: no fuzz build"; exit 0; }
shim=()
# Debian's clang does not unlock std::expected in libstdc++ 12; the JSON fuzz build brings a shim.
[ -f "$root/tests/fuzz/expected_shim.hpp" ] && shim=(-include "$root/tests/fuzz/expected_shim.hpp")
mkdir -p "$out"
clang++ -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "${shim[@]}" \
  "$root/tests/fuzz/remote_fuzz.cpp" "$root/src/remote/tunnel.cpp" "$root/src/remote/pair_link.cpp" \
  "$root/src/remote/encoding.cpp" "$root"/src/json/*.cpp "$root"/src/core/text.cpp "$root"/src/core/fs.cpp \
  "$root"/src/core/error.cpp -lfmt -o "$out/remote_fuzz"
corpus="$root/tests/fixtures/remote/fuzz"
if [ "${1:-0}" -gt 0 ]; then
  work="$out/remote_corpus"
  mkdir -p "$work"
  "$out/remote_fuzz" -max_total_time="$1" -max_len=4096 "$work" "$corpus"
else
  "$out/remote_fuzz" $(find "$corpus" -type f)
fi
