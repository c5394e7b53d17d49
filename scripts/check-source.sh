#!/usr/bin/env bash
# The source's own rules, checked by CI before anything is built: no file
# includes a layer above its own, every C++ file is as Debian 12's
# clang-format 14 writes it (.clang-format), and no shell script has a
# fault that shellcheck finds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-layers.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
mapfile -t scripts < <(git ls-files '*.sh' .ci/run packaging/postinst packaging/postrm)
shellcheck "${scripts[@]}"
echo "check-source: layers, format and shell scripts clean"
