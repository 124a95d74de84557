#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a throwaway
# PostgreSQL cluster on a free loopback port, loads the three databases from
# db/, runs ctest against it (extra arguments go to ctest, e.g. -R name;
# KVO_SKIP_BUILD=1 skips installing and building; KVO_JOBS sets the parallel jobs) and removes the cluster on every exit path.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KVO_BUILD_DIR:-$ROOT/build}"
export KVO_BUILD_DIR="$BUILD"

if [ "${KVO_SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/deps.sh"
  "$ROOT/scripts/build.sh"
fi

. "$ROOT/scripts/pgcluster.sh"
pg_throwaway_cluster "$ROOT" test

status=0
ctest --test-dir "$BUILD" -j"${KVO_JOBS:-$(nproc)}" --output-on-failure "$@" </dev/null || status=$?
exit $status
