# SPDX-License-Identifier: MIT
# Shared steps of the scripts: install the Debian packages, configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VECINARA_BUILD_DIR:-$ROOT/build/linux}"

# Installs what scripts/packages.txt lists and is missing (as root; sudo otherwise).
install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v '^\s*#' "$ROOT/scripts/packages.txt" | sed '/^\s*$/d')
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The repository's TEST update key (its private half is public: the demo and the tests sign
# with it).
test_update_key() {
    grep -v '^#' "$ROOT/tests/update/keys/test-update-public.b64" | head -n 1
}

# The public key that updates must be signed with. By default the test key; a release is built
# with the publisher's key (VECINARA_UPDATE_PUBLIC_KEY=<key> scripts/package), and an empty
# value builds a program that installs no update. Read here, when building, never by the
# program.
update_key() {
    if [ -n "${VECINARA_UPDATE_PUBLIC_KEY+set}" ]; then
        printf '%s' "$VECINARA_UPDATE_PUBLIC_KEY"
    else
        test_update_key
    fi
}

# More configure options of the caller (scripts/package leaves the tests out).
BUILD_OPTIONS=()

# Whether the build's cache holds each of the caller's options (-DNAME=VALUE) as given.
options_cached() {
    local option name
    for option in "${BUILD_OPTIONS[@]}"; do
        name="${option#-D}"
        name="${name%%=*}"
        grep -qxE "${name}:[A-Z]+=${option#*=}" "$BUILD_DIR/CMakeCache.txt" || return 1
    done
}

# A compiler cache where there is one: the package's build (a second build of the program with
# another key) then compiles only what the key changes. Paths are taken relative to the source,
# so the two build folders, at the same depth, share every entry.
if command -v ccache >/dev/null 2>&1 && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR=1
fi

# Configures once (again when the update key or an option of the caller changes) and builds
# incrementally: configuring again makes Qt's tools remake their files, and much is rebuilt.
build() {
    local key
    key="$(update_key)"
    if [ ! -f "$BUILD_DIR/build.ninja" ] || ! options_cached \
        || ! grep -qxF "VECINARA_UPDATE_PUBLIC_KEY:STRING=$key" "$BUILD_DIR/CMakeCache.txt"; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVECINARA_UPDATE_PUBLIC_KEY="$key" "${BUILD_OPTIONS[@]}"
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "$@"
    else
        cmake --build "$BUILD_DIR" --parallel "$(nproc)"
    fi
}

# Qt wants a private runtime folder; a fresh server or CI shell may have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d /tmp/vecinara-runtime.XXXXXX)"
fi

# Chromium refuses its sandbox as root; the program's own helpers then run without it.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
