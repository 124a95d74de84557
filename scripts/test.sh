#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a throwaway
# PostgreSQL cluster on a free loopback port, loads the three databases from
# db/, runs ctest against it (extra arguments go to ctest, e.g. -R name;
# KVO_SKIP_BUILD=1 skips installing and building) and removes the cluster on every exit path.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KVO_BUILD_DIR:-$ROOT/build}"
export KVO_BUILD_DIR="$BUILD"

if [ "${KVO_SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/deps.sh"
  "$ROOT/scripts/build.sh"
fi

. "$ROOT/scripts/pgcluster.sh"
PGDIR="$(mktemp -d /tmp/kvo-test-pg.XXXXXX)"
cleanup() {
  pg_stop "$PGDIR"
  rm -rf "$PGDIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

PORT="$(free_port)"
pg_create "$PGDIR"
pg_start "$PGDIR" "$PORT"

export PGHOST=127.0.0.1 PGPORT="$PORT" PGUSER=kvo PGPASSWORD=vaxrel
"$ROOT/db/load.sh"

export KVO_TEST_PGHOST=127.0.0.1 KVO_TEST_PGPORT="$PORT"
status=0
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure "$@" </dev/null || status=$?
exit $status
