#!/usr/bin/env bash
# Loads the three databases into the cluster named by PGHOST/PGPORT/PGUSER/
# PGPASSWORD (role kvo, an ordinary role with CREATEDB): each database is
# dropped and created anew, owned by kvo; the extensions named in the
# folder's "extensions" file (one per line) are created by the cluster's
# superuser (libpq connection string in KVO_PG_SUPERUSER_CONN); then the .sql
# files of its folder run in name order as kvo, each in one transaction.
# config_kvo is pointed at the same cluster for the shared general database.
# kvo2, the second demo company of the group, gets kvo1's schema files (those
# numbered below 900) and then its own. Last, the group's member companies
# are connected to the management database (its foreign servers, user
# mappings and member schemas, o_holding_conectare_firme) by the superuser,
# at the address KVO_HOLDING_HOST (default: the superuser's own path to the
# cluster, where the cluster trusts local roles) and port PGPORT.
#
# Before anything is loaded, the files of each database are checked: a
# table, view or function is created in one file only (a second CREATE OR
# REPLACE elsewhere would win by load order alone, a second CREATE TABLE IF
# NOT EXISTS would silently do nothing). A later file changes an object with
# ALTER, or with CREATE OR REPLACE in the file that defines it.
set -euo pipefail
DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Prints "name: file file ..." for each object created in more than one of
# the given files (temporary tables of the functions aside); fails when any.
created_twice() {
  awk '
    {
      line = tolower($0)
      sub(/--.*/, "", line)
      while (match(line, /create[ \t]+(or[ \t]+replace[ \t]+)?(materialized[ \t]+)?(table|view|function)[ \t]+(if[ \t]+not[ \t]+exists[ \t]+)?[a-z0-9_."]+/)) {
        stmt = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        n = split(stmt, w, /[ \t]+/)
        name = w[n]
        gsub(/"/, "", name)
        sub(/^public\./, "", name)
        if (name ~ /^pg_temp\./) continue
        file = FILENAME
        sub(/.*\//, "", file)
        if (!((name, file) in seen)) {
          seen[name, file] = 1
          files[name] = files[name] " " file
          count[name]++
        }
      }
    }
    END {
      bad = 0
      for (name in count) if (count[name] > 1) { print name ":" files[name]; bad = 1 }
      exit bad
    }' "$@"
}

for db in kvo_gen kvo_mgm kvo1 kvo2; do
  shopt -s nullglob
  files=("$DIR/$db"/*.sql)
  [ "$db" = kvo2 ] && files=("$DIR/kvo1"/[0-8]*.sql "$DIR/kvo2"/*.sql)
  [ ${#files[@]} -eq 0 ] && continue
  if ! twice="$(created_twice "${files[@]}")"; then
    echo "db/$db: objects created in more than one file (keep one definition each):" >&2
    echo "$twice" >&2
    exit 1
  fi
done
PSQL=(psql -X -q -v ON_ERROR_STOP=1)
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"

for db in kvo_gen kvo_mgm kvo1 kvo2; do
  "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null
  "${PSQL[@]}" -d postgres -c "CREATE DATABASE \"$db\" OWNER kvo ENCODING 'UTF8' TEMPLATE template0" >/dev/null
  if [ -f "$DIR/$db/extensions" ]; then
    while read -r ext _; do
      case "$ext" in ''|'#'*) continue ;; esac
      if [ -z "${KVO_PG_SUPERUSER_CONN:-}" ]; then
        echo "db/$db/extensions names $ext: set KVO_PG_SUPERUSER_CONN to a superuser's connection string" >&2
        exit 1
      fi
      "${PSQL[@]}" -d "$KVO_PG_SUPERUSER_CONN dbname=$db" -c "CREATE EXTENSION IF NOT EXISTS \"$ext\"" >/dev/null
    done <"$DIR/$db/extensions"
  fi
  shopt -s nullglob
  files=("$DIR/$db"/*.sql)
  if [ "$db" = kvo2 ]; then
    files=()
    for f in "$DIR/kvo1"/[0-8]*.sql "$DIR/kvo2"/*.sql; do files+=("$f"); done
  fi
  for f in "${files[@]}"; do
    "${PSQL[@]}" -d "$db" -1 -f "$f" >/dev/null
  done
done

if [ "$("${PSQL[@]}" -d kvo1 -At -c "select to_regclass('config_kvo') is not null")" = t ]; then
  "${PSQL[@]}" -d kvo1 -v host="${KVO_GEN_HOST:-${PGHOST:-127.0.0.1}}" -v port="${PGPORT:-5432}" >/dev/null <<'SQL'
UPDATE config_kvo SET ip_kvo_gen = :'host', port_kvo_gen = :'port';
SQL
fi
if [ -n "${KVO_PG_SUPERUSER_CONN:-}" ] &&
   [ "$("${PSQL[@]}" -d kvo_mgm -At -c "select to_regproc('o_holding_conectare_firme') is not null")" = t ]; then
  holding_host="${KVO_HOLDING_HOST:-$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$KVO_PG_SUPERUSER_CONN")}"
  "${PSQL[@]}" -d "$KVO_PG_SUPERUSER_CONN dbname=kvo_mgm" -v host="${holding_host:-${PGHOST:-127.0.0.1}}" \
    -v port="${PGPORT:-5432}" >/dev/null <<'SQL'
SELECT o_holding_conectare_firme(:'host', :'port');
SQL
fi
echo "Databases kvo1, kvo2, kvo_mgm, kvo_gen loaded on ${PGHOST:-local}:${PGPORT:-5432}"
