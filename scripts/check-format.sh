#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the repository's
# .clang-format says: lists the files that differ and exits non-zero if any
# does. Fix them with `clang-format -i FILE...` (a kernel file FILE.inc with
# `clang-format --assume-filename=FILE.cpp <FILE.inc`).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null; then
    echo "check-format: $CLANG_FORMAT not found (Debian package clang-format)" >&2
    exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx' '*.c' '*.inc')
differ=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    # Kernel files (.inc) are C++ that clang-format does not know by name.
    if ! "$CLANG_FORMAT" --style=file --assume-filename="${f%.inc}.cpp" <"$f" | cmp -s - "$f"; then
        differ+=("$f")
    fi
done
if [ "${#differ[@]}" -gt 0 ]; then
    echo "check-format: ${#differ[@]} of ${#files[@]} files differ from clang-format:"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
