#!/usr/bin/env bash
# Fails, listing the files, when a tracked C++ file is not formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
while IFS= read -r -d '' f; do
  # A file deleted but not yet committed is still listed by git.
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  exit 0
fi
bad=$(printf '%s\n' "$out" |
      sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: code should be clang-formatted.*/\1/p' |
      sort -u)
if [ -z "$bad" ]; then
  # clang-format failed for another reason (bad style file, unreadable file): show why.
  printf '%s\n' "$out" >&2
  exit 1
fi
echo "These files are not formatted:" >&2
printf '%s\n' "$bad" | sed 's/^/  /' >&2
echo "run make format" >&2
exit 1
