#!/usr/bin/env bash
# Helpers to create, start and stop a private PostgreSQL 15 cluster.
# Sourced by test.sh, bench.sh and run.sh. When run as root, the server runs
# as the "postgres" system user (the server refuses root).
PGBIN=/usr/lib/postgresql/15/bin

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    # From "/": the server user may not be able to enter the current folder.
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# pg_create DIR: a new cluster in DIR/data, superuser "postgres" (trusted on
# the cluster's own socket in DIR only), password auth on loopback.
pg_create() {
  local dir="$1"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
  as_pg "$PGBIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >/dev/null
}

# pg_start DIR PORT
pg_start() {
  local dir="$1" port="$2"
  as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null
  pg_ensure_role "$dir" "$port"
}

# pg_ensure_role DIR PORT: role "kvo"/"vaxrel", an ordinary role that may
# log in and create databases (it owns the three databases and the tests'
# copies of them), never a superuser (a cluster made before is put right).
pg_ensure_role() {
  local dir="$1" port="$2"
  as_pg "$PGBIN/psql" -h "$dir" -p "$port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 -c \
    "DO \$\$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname='kvo') THEN CREATE ROLE kvo LOGIN CREATEDB NOSUPERUSER PASSWORD 'vaxrel'; ELSE ALTER ROLE kvo LOGIN CREATEDB NOSUPERUSER; END IF; END \$\$;" >/dev/null
}

# pg_superuser_conn DIR PORT: libpq connection string of the cluster's
# superuser over its own socket (for the loader's extensions).
pg_superuser_conn() {
  printf 'host=%s port=%s user=postgres' "$1" "$2"
}

# pg_stop DIR
pg_stop() {
  local dir="$1"
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# pg_throwaway_cluster ROOT NAME: a fresh cluster in a temporary folder
# (/tmp/kvo-NAME-pg.XXXXXX) on a free loopback port, loaded from ROOT/db/.
# It is stopped and removed whenever the calling script exits (normal end,
# error under set -e, Ctrl-C or kill), so call it from the script's top level
# and set no other EXIT trap. Exports PGHOST/PGPORT/PGUSER/PGPASSWORD for
# the tools (as role kvo), KVO_PG_SUPERUSER_CONN for the loader and
# KVO_TEST_PGHOST/KVO_TEST_PGPORT for the test programs.
pg_throwaway_cluster() {
  local root="$1" name="$2" port
  PG_THROWAWAY_DIR="$(mktemp -d "/tmp/kvo-$name-pg.XXXXXX")"
  trap 'pg_stop "$PG_THROWAWAY_DIR"; rm -rf "$PG_THROWAWAY_DIR"' EXIT
  trap 'exit 130' INT TERM
  port="$(free_port)"
  pg_create "$PG_THROWAWAY_DIR"
  pg_start "$PG_THROWAWAY_DIR" "$port"
  export PGHOST=127.0.0.1 PGPORT="$port" PGUSER=kvo PGPASSWORD=vaxrel
  KVO_PG_SUPERUSER_CONN="$(pg_superuser_conn "$PG_THROWAWAY_DIR" "$port")" "$root/db/load.sh"
  export KVO_TEST_PGHOST=127.0.0.1 KVO_TEST_PGPORT="$port"
}
