#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests: `start STATE` makes one in
# a temporary folder, listening only on a Unix socket there, and writes the
# socket folder into STATE; `stop STATE` stops it and removes everything.
# PostgreSQL refuses to run as root, so under root the cluster belongs to nobody.
set -euo pipefail
action="$1"
state="$2"
bin="${SOLVANE_PG_BIN:-}"
if [ -z "$bin" ]; then
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/initdb" ] && bin="$d"
    done
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "pg-test-cluster: no PostgreSQL server found (install postgresql)" >&2
        exit 1
    fi
    if [ -f "$state" ]; then
        "$0" stop "$state" || true
    fi
    dir="$(mktemp -d /tmp/sv-pg.XXXXXX)"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U solvane --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    # Throwaway data: no fsync; a socket only, no TCP port.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories=$dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }
    echo "$dir" >"$state"
    echo "pg-test-cluster: running in $dir"
    ;;
stop)
    [ -f "$state" ] || exit 0
    dir="$(cat "$state")"
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir" "$state"
    ;;
*)
    echo "usage: $0 start|stop STATEFILE" >&2
    exit 2
    ;;
esac
