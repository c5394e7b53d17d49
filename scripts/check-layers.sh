#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own.
# The layers, lowest first (README, "Code structure"); a layer may include
# its own headers and those of the layers below it.
set -euo pipefail
cd "$(dirname "$0")/.."
LAYERS=(core store staff record facility backup board print ui app)
rank() {
  local i
  for i in "${!LAYERS[@]}"; do
    if [ "${LAYERS[$i]}" = "$1" ]; then echo "$i"; return; fi
  done
  echo -1
}
status=0
while IFS= read -r file; do
  layer="${file#src/}"
  layer="${layer%%/*}"
  own="$(rank "$layer")"
  if [ "$own" -lt 0 ]; then
    echo "$file: src/$layer is no layer; add it to scripts/check-layers.sh and the README" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    to="${included%%/*}"
    other="$(rank "$to")"
    if [ "$other" -gt "$own" ]; then
      echo "$file includes $included: $to is above $layer" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files 'src/*.cpp' 'src/*.h' 'src/**/*.cpp' 'src/**/*.h' | sort -u)
if [ "$status" = 0 ]; then echo "check-layers: no file includes a layer above its own"; fi
exit "$status"
