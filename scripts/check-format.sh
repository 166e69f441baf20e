#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what the project's .clang-format makes of it.
# The formatter is pinned to Debian's clang-format 14: other versions format some constructs
# differently. `bash scripts/check-format.sh --fix` reformats the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${TESSARO_CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found (bash scripts/install-deps.sh test installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
else
  mapfile -t files < <(find src tests bench assets -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc')
fi
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
if ! "$formatter" --dry-run -Werror "${files[@]}" 2>/tmp/tessaro-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/tessaro-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/tessaro-format.$$
  echo "check-format: run bash scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/tessaro-format.$$
echo "check-format: ${#files[@]} files formatted as .clang-format says"
