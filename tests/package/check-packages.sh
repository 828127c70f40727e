#!/usr/bin/env bash
# Builds the two Debian packages from a clean clone of the tree, checks them with lintian,
# installs them on this machine, starts the installed server as its unit starts it and the
# installed client under Xvfb to its first frame against it, then purges both. It packages
# what is committed (a clone of HEAD), not the working tree.
#   tests/package/check-packages.sh [--keep DIR]     (root, or sudo; a machine you may install on)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
keep=""
[ "${1:-}" = "--keep" ] && keep="$2"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
"$root/scripts/deps" package

work="$(mktemp -d)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    $SUDO apt-get purge -y -qq solvane solvane-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
step() { printf '%s  %s\n' "$(date +%T)" "$*"; }

# The client is built for a service on a loopback port of its own, where the installed
# server listens during the test.
port="${SOLVANE_PACKAGE_TEST_PORT:-18787}"
step "building the packages (service address http://127.0.0.1:$port)"
git clone -q "$root" "$work/src"
# Reuse the compiler cache of the tree's own builds when there is one.
if command -v ccache >/dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"; fi
(cd "$work/src" && SOLVANE_OPERATOR_URL="http://127.0.0.1:$port" \
    dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$work/build.log" 2>&1) || { tail -40 "$work/build.log"; exit 1; }
arch="$(dpkg --print-architecture)"
debs=("$work"/solvane_*_"$arch".deb "$work"/solvane-server_*_"$arch".deb)
ls -l "${debs[@]}"
[ -n "$keep" ] && mkdir -p "$keep" && cp "${debs[@]}" "$keep/"

step "lintian"
lintian_out="$(lintian --tag-display-limit 0 "$work"/*.changes 2>&1 || true)"
echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then
    echo "lintian reports errors" >&2
    exit 1
fi

step "installing"
$SUDO apt-get install -y -qq "${debs[@]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
getent passwd solvane-server >/dev/null || { echo "no solvane-server user" >&2; exit 1; }
[ "$(stat -c '%U %a' /var/lib/solvane-server)" = "solvane-server 700" ] || { echo "data folder not the service's own" >&2; exit 1; }
for f in /usr/bin/solvane /usr/bin/solvane-server /etc/solvane-server/config.json \
         /lib/systemd/system/solvane-server.service /usr/share/man/man1/solvane-server.1.gz \
         /usr/share/applications/org.solvane.Solvane.desktop /usr/share/metainfo/org.solvane.Solvane.metainfo.xml; do
    [ -e "$f" ] || { echo "not installed: $f" >&2; exit 1; }
done

step "starting the installed server as its unit does"
unit=/lib/systemd/system/solvane-server.service
exec_start="$(sed -n 's/^ExecStart=//p' "$unit")"
user="$(sed -n 's/^User=//p' "$unit")"
read -r -a cmd <<<"$exec_start"
# The unit's own command line, on the test's port (the installed configuration keeps 8787).
$SUDO setpriv --reuid="$user" --regid="$user" --init-groups "${cmd[@]}" --listen "127.0.0.1:$port" \
    --allow-private-sources true >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 200); do
    curl -sf -m 2 "http://127.0.0.1:$port/healthz" >/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
    sleep 0.1
done
curl -sf -m 2 "http://127.0.0.1:$port/healthz" >/dev/null || { cat "$work/server.log"; exit 1; }
$SUDO test -f /var/lib/solvane-server/solvane-server.sqlite || { echo "the server keeps no database in its data folder" >&2; exit 1; }

step "starting the installed client to its first frame"
xdg="$work/xdg"
mkdir -p "$xdg/runtime" "$xdg/cache" "$xdg/data" "$xdg/config"
chmod 700 "$xdg/runtime"
XDG_RUNTIME_DIR="$xdg/runtime" XDG_CACHE_HOME="$xdg/cache" XDG_DATA_HOME="$xdg/data" XDG_CONFIG_HOME="$xdg/config" \
QT_LOGGING_RULES="solvane.startup.info=true" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- /usr/bin/solvane >"$work/client.log" 2>&1 &
client=$!
for _ in $(seq 1 1200); do
    grep -q "first frame after" "$work/client.log" && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
grep "first frame after" "$work/client.log" || { cat "$work/client.log"; exit 1; }
# Then it talks to the server: a device registers.
for _ in $(seq 1 300); do
    grep -q "/devices" "$work/server.log" && break
    sleep 0.1
done
grep -m1 "/devices" "$work/server.log" || { echo "the client never reached the server"; cat "$work/client.log" "$work/server.log"; exit 1; }
pkill -P "$client" 2>/dev/null || true
kill "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""

step "purging"
$SUDO apt-get purge -y -qq solvane solvane-server >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; exit 1; }
for f in /usr/bin/solvane /usr/bin/solvane-server /etc/solvane-server /var/lib/solvane-server; do
    [ ! -e "$f" ] || { echo "left after purge: $f" >&2; exit 1; }
done
! getent passwd solvane-server >/dev/null || { echo "the service user is left after purge" >&2; exit 1; }
step "packages built, installed, run and purged"
