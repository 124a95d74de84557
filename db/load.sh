#!/usr/bin/env bash
# Loads the three databases into the cluster named by PGHOST/PGPORT/PGUSER/
# PGPASSWORD: each database is dropped and created anew, then the .sql files
# of its folder run in name order, each in one transaction.
# config_kvo is pointed at the same cluster for the shared general database.
set -euo pipefail
DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
PSQL=(psql -X -q -v ON_ERROR_STOP=1)
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"

for db in kvo_gen kvo_mgm kvo1; do
  "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null
  "${PSQL[@]}" -d postgres -c "CREATE DATABASE \"$db\" OWNER kvo ENCODING 'UTF8' TEMPLATE template0" >/dev/null
  shopt -s nullglob
  for f in "$DIR/$db"/*.sql; do
    "${PSQL[@]}" -d "$db" -1 -f "$f" >/dev/null
  done
done

if [ "$("${PSQL[@]}" -d kvo1 -At -c "select to_regclass('config_kvo') is not null")" = t ]; then
  "${PSQL[@]}" -d kvo1 -v host="${KVO_GEN_HOST:-${PGHOST:-127.0.0.1}}" -v port="${PGPORT:-5432}" >/dev/null <<'SQL'
UPDATE config_kvo SET ip_kvo_gen = :'host', port_kvo_gen = :'port';
SQL
fi
echo "Databases kvo1, kvo_mgm, kvo_gen loaded on ${PGHOST:-local}:${PGPORT:-5432}"
