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
pg_throwaway_cluster "$ROOT" bench
export QT_QPA_PLATFORM=offscreen KVO_SOURCE_DIR="$ROOT"
# Result lines only: not the offscreen platform's remarks on every window.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false;default.warning=false}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/kvo-bench-runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
progs=("$@")
if [ ${#progs[@]} -eq 0 ]; then
  for p in "$BUILD"/bench/bench_*; do [ -x "$p" ] && progs+=("$(basename "$p")"); done
fi
# A program that fails is named at the end; the others still run.
failed=()
for p in "${progs[@]}"; do
  echo "=== $p"
  "$BUILD/bench/$p" || failed+=("$p")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "=== failed: ${failed[*]}"
  exit 1
fi
