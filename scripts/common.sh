# Shared by the scripts: where things are and how to configure and build.
SOLVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SOLVANE_BUILD="${SOLVANE_BUILD:-$SOLVANE_ROOT/build/default}"
# Let ccache reuse objects across checkouts of the tree in other folders.
export CCACHE_BASEDIR="$SOLVANE_ROOT" CCACHE_NOHASHDIR=true

solvane_build() {
    cmake -S "$SOLVANE_ROOT" -B "$SOLVANE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$SOLVANE_BUILD" -j"$(nproc)"
}

# A private set of XDG folders so a run never touches the user's own data.
solvane_isolated_xdg() {
    local base="$1"
    mkdir -p "$base/runtime" "$base/cache" "$base/data" "$base/config"
    chmod 700 "$base/runtime"
    export XDG_RUNTIME_DIR="$base/runtime" XDG_CACHE_HOME="$base/cache"
    export XDG_DATA_HOME="$base/data" XDG_CONFIG_HOME="$base/config"
}
