#!/usr/bin/env bash
# Runs every benchmark program (build/bench/bench_*) against a throwaway
# PostgreSQL cluster loaded from db/. Extra arguments: names of benchmark
# programs to run (default: all).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KVO_BUILD_DIR:-$ROOT/build}"
export KVO_BUILD_DIR="$BUILD"
if [ "${KVO_SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/deps.sh"
  "$ROOT/scripts/build.sh"
fi
. "$ROOT/scripts/pgcluster.sh"
PGDIR="$(mktemp -d /tmp/kvo-bench-pg.XXXXXX)"
cleanup() { pg_stop "$PGDIR"; rm -rf "$PGDIR"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
PORT="$(free_port)"
pg_create "$PGDIR"
pg_start "$PGDIR" "$PORT"
export PGHOST=127.0.0.1 PGPORT="$PORT" PGUSER=kvo PGPASSWORD=vaxrel
"$ROOT/db/load.sh"
export KVO_TEST_PGHOST=127.0.0.1 KVO_TEST_PGPORT="$PORT" QT_QPA_PLATFORM=offscreen KVO_SOURCE_DIR="$ROOT"
progs=("$@")
if [ ${#progs[@]} -eq 0 ]; then
  for p in "$BUILD"/bench/bench_*; do [ -x "$p" ] && progs+=("$(basename "$p")"); done
fi
for p in "${progs[@]}"; do
  echo "=== $p"
  "$BUILD/bench/$p"
done
