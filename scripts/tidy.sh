#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the core folders; fails on any finding.
# One file at a time at low priority: a whole run takes several minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/tidy}
folders=(eq link protocol sim tools home ui app)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)

# Only the compile database is needed; home/ is a Qt library, so the GUI part is configured too.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFENNO_BUILD_GUI=ON \
      -DFENNO_BUILD_TESTS=OFF -DFENNO_BUILD_BENCH=OFF -DFENNO_BUILD_FUZZ=OFF -DFENNO_SANITIZE= \
      >/dev/null

patterns=()
for d in "${folders[@]}"; do patterns+=("$d/*.cpp"); done
failed=()
checked=0
while IFS= read -r f; do
  # A source that is not in the build has no flags; clang-tidy would guess them wrongly.
  grep -qF "\"file\": \"$PWD/$f\"" "$dir/compile_commands.json" || continue
  checked=$((checked + 1))
  nice -n 10 "$tidy" -p "$dir" --quiet --warnings-as-errors='*' "$f" 2>/dev/null || failed+=("$f")
done < <(git ls-files "${patterns[@]}")

if [ ${#failed[@]} -ne 0 ]; then
  echo "clang-tidy found problems in (or in headers included by):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "clang-tidy: $checked files clean"
