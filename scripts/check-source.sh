#!/usr/bin/env bash
# The source's own rules, checked by CI before anything is built: no file
# includes a layer above its own, and the shell scripts pass shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-layers.sh
mapfile -t scripts < <(git ls-files '*.sh' .ci/run packaging/postinst packaging/postrm)
shellcheck "${scripts[@]}"
echo "check-source: layers and shell scripts clean"
