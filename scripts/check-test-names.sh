#!/usr/bin/env bash
# Checks that every test ctest lists in the build folder (default build/) has
# a name that says what it is: no parameter printed as a dump of its bytes,
# no case known only by its index. Lists the names that do not, exits non-zero
# if there are any. Give parameterised cases a name generator.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
names=$(ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$names" ]; then
    echo "check-test-names: no tests in $dir (built?)" >&2
    exit 2
fi
bad=$(grep -E 'byte object|GetParam\(\)|/[0-9]+$|/[0-9]+ ' <<<"$names" || true)
if [ -n "$bad" ]; then
    echo "check-test-names: $(wc -l <<<"$bad") of $(wc -l <<<"$names") test names say nothing of their case:"
    sed 's/^/  /' <<<"$bad"
    exit 1
fi
echo "check-test-names: $(wc -l <<<"$names") tests, every case named"
