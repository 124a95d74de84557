#!/usr/bin/env bash
# The run command: installs what is missing, builds, starts the demo
# PostgreSQL cluster of this checkout (.demo/pg, port 55432; created and
# loaded from db/ the first time, reloaded with --reload) and runs the program
# against it:  tavur 127.0.0.1 kvo1 KVO wyd 55432
# Without a display the program runs under Xvfb: once the menu window shows,
# a screenshot is saved to screenshots/menu.png and the program is stopped.
# KVO_SKIP_BUILD=1 skips installing and building; KVO_BUILD_DIR picks the build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KVO_BUILD_DIR:-$ROOT/build}"
export KVO_BUILD_DIR="$BUILD"
PORT=55432
RELOAD=0
for a in "$@"; do
  case "$a" in
    --reload) RELOAD=1 ;;
    *) echo "usage: scripts/run.sh [--reload]" >&2; exit 2 ;;
  esac
done

if [ "${KVO_SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/deps.sh"
  "$ROOT/scripts/build.sh"
fi
TAVUR="$BUILD/app/tavur"
[ -x "$TAVUR" ] || { echo "The program was not built: $TAVUR is missing." >&2; exit 1; }

# ---- the demo cluster
. "$ROOT/scripts/pgcluster.sh"
PGDIR="$ROOT/.demo/pg"
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$ROOT"; then
  # The server runs as "postgres", which cannot enter this checkout: keep
  # the cluster where it can.
  PGDIR="/var/tmp/kvo-demo-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)/pg"
  echo "Note: the checkout is not readable by the postgres user; the demo cluster lives in $PGDIR"
fi
mkdir -p "$(dirname "$PGDIR")"
# The server user must be able to enter the folder whatever root's umask.
if [ "$(id -u)" -eq 0 ]; then chmod a+rx "$(dirname "$PGDIR")"; fi
if [ ! -f "$PGDIR/data/PG_VERSION" ]; then
  echo "Creating the demo cluster in $PGDIR"
  rm -rf "$PGDIR"
  pg_create "$PGDIR"
  RELOAD=1
fi
if ! as_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" status >/dev/null 2>&1; then
  echo "Starting the demo cluster on 127.0.0.1:$PORT"
  pg_start "$PGDIR" "$PORT"
else
  pg_ensure_role "$PGDIR" "$PORT"  # a cluster made before keeps no superuser role kvo
fi
export PGHOST=127.0.0.1 PGPORT="$PORT" PGUSER=kvo PGPASSWORD=vaxrel
if [ ! -f "$PGDIR/loaded" ]; then RELOAD=1; fi
if [ "$RELOAD" = 1 ]; then
  KVO_PG_SUPERUSER_CONN="$(pg_superuser_conn "$PGDIR" "$PORT")" "$ROOT/db/load.sh"
  touch "$PGDIR/loaded"
fi
echo "Demo databases ready on 127.0.0.1:$PORT (stop the cluster: $PGBIN/pg_ctl -D $PGDIR/data stop)"

# ---- the demo's report web service (the company row points at 127.0.0.1:18090)
FAKE="$BUILD/tools/fake_report_service/fake_report_service"
FAKE_PID=""
if [ -x "$FAKE" ] && ! (exec 3<>/dev/tcp/127.0.0.1/18090) 2>/dev/null; then
  mkdir -p "$ROOT/.demo"
  "$FAKE" --port 18090 --log "$ROOT/.demo/report-requests.log" >/dev/null 2>&1 &
  FAKE_PID=$!
  echo "Demo report service on 127.0.0.1:18090 (requests logged to .demo/report-requests.log)"
fi
stop_fake() { if [ -n "$FAKE_PID" ]; then kill "$FAKE_PID" 2>/dev/null || true; wait "$FAKE_PID" 2>/dev/null || true; fi; }

ARGS=(127.0.0.1 kvo1 KVO wyd "$PORT")
cd "$BUILD/app"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting: $TAVUR ${ARGS[*]}"
  trap stop_fake EXIT
  "$TAVUR" "${ARGS[@]}"
  exit $?
fi

# ---- no display: Xvfb, screenshot, stop
SHOTS="$ROOT/screenshots"
mkdir -p "$SHOTS"
SHOT="$SHOTS/menu.png"
DISPLAY_NO=$(( 90 + RANDOM % 100 ))
while [ -e "/tmp/.X${DISPLAY_NO}-lock" ]; do DISPLAY_NO=$((DISPLAY_NO + 1)); done
Xvfb ":$DISPLAY_NO" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
APP_PID=""
cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; fi
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  stop_fake
}
trap cleanup EXIT
export DISPLAY=":$DISPLAY_NO"
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

echo "No display: running the program under Xvfb ($DISPLAY)"
"$TAVUR" "${ARGS[@]}" &
APP_PID=$!
WIN=""
for _ in $(seq 300); do
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID" || true
    APP_PID=""
    echo "The program ended before its menu window showed." >&2
    exit 1
  fi
  WIN=$(xwininfo -root -tree 2>/dev/null | grep -F 'Menu Mijloace Fixe' | grep -o '0x[0-9a-f]*' | head -1 || true)
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "The menu window did not show within 30 seconds." >&2; exit 1; }
sleep 1  # let it paint
import -window "$WIN" "$SHOT"
TITLE=$(xwininfo -id "$WIN" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
echo "Menu window \"$TITLE\" shown; screenshot saved to $SHOT"
