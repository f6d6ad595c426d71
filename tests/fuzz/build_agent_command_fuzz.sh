#!/usr/bin/env bash
# Builds the agent command libFuzzer target with clang (ASan + UBSan) into build-fuzz/ and runs it
# for the given seconds (default 30) over the seed commands in tests/fixtures/agent_commands.
#   bash tests/fuzz/build_agent_command_fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ not found: no fuzz build"; exit 0; }
mkdir -p "$out"
clang++ -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -include "$root/tests/fuzz/expected_shim.hpp" \
  "$root/tests/fuzz/agent_command_fuzz.cpp" "$root/src/views/model/agents/agent_command.cpp" \
  "$root/src/views/model/agents/agent_command_words.cpp" "$root/src/core/text.cpp" -lfmt -o "$out/agent_command_fuzz"
work="$out/agent_command_corpus"
mkdir -p "$work"
# -max_len covers a 1 MB command line; -timeout fails any single input slower than 10 s.
"$out/agent_command_fuzz" -max_total_time="${1:-30}" -max_len=1048576 -timeout=10 -rss_limit_mb=4096 \
  "$work" "$root/tests/fixtures/agent_commands"
