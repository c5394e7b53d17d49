#!/usr/bin/env bash
# Runs the file-permission tests as an ordinary user: as root they cannot
# happen and skip; here (VELTO_PERMISSION_RUN) a skip fails.
#   VELTO_BUILD_DIR  build folder (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VELTO_BUILD_DIR:-build-test}"
TESTS=(tests/core/tst_wardlocation tests/store/tst_startup tests/backup/tst_snapshotdelete)
RUNNER=()
if [ "$(id -u)" = 0 ]; then
  id velto-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin velto-test
  RUNNER=(runuser -u velto-test --)
fi
# The user may not reach the build folder (root's home): the programs go to
# a folder of their own, which is also the user's home and temporary folder.
WORK="$(mktemp -d "${TMPDIR:-/tmp}/velto-user.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
for t in "${TESTS[@]}"; do cp "$BUILD/$t" "$WORK/"; done
chmod 0755 "$WORK"
if [ "$(id -u)" = 0 ]; then chown -R velto-test: "$WORK"; fi
status=0
for t in "${TESTS[@]}"; do
  name="$(basename "$t")"
  "${RUNNER[@]}" env -i PATH=/usr/bin:/bin HOME="$WORK" TMPDIR="$WORK" QT_QPA_PLATFORM=offscreen \
    VELTO_PERMISSION_RUN=1 "$WORK/$name" -silent || status=1
done
[ "$status" = 0 ] && echo "test-as-user: the permission cases ran as $("${RUNNER[@]}" id -un) and passed"
exit "$status"
