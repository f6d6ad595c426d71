#!/usr/bin/env bash
# Writes tests/ctest_costs.txt, the test times a fresh build starts from (tests/CMakeLists.txt),
# from a build folder whose last ctest run was a whole one: the tests of a second or more,
# longest first.
#   scripts/test-costs.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
data="${1:-build}/Testing/Temporary/CTestCostData.txt"
[ -f "$data" ] || { echo "no test times in $data: run ctest there first" >&2; exit 1; }
awk '$1 == "---" { exit } NF == 3 && $3 >= 1 { printf "%s 1 %.2f\n", $1, $3 }' "$data" | sort -k3,3nr > tests/ctest_costs.txt
echo "$(wc -l < tests/ctest_costs.txt) tests in tests/ctest_costs.txt"
