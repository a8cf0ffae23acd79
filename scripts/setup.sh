#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures and
# builds one build folder. Sourced by play.sh and test.sh; all output goes to standard error.
set -euo pipefail

PARKLINE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PARKLINE_PACKAGES=(g++ cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libglm-dev
                   libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev
                   libsdl2-dev libgles-dev libstb-dev fonts-dejavu-core
                   libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri)
# Only for scripts/reliability.sh, which installs them itself: clang with libFuzzer.
PARKLINE_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# parkline_install_packages [packages...]: PARKLINE_PACKAGES when none are named.
parkline_install_packages() {
    local missing=() wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${PARKLINE_PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# parkline_build <folder> <build type> [extra cmake options...] [-- targets...]
parkline_build() {
    local dir="$1" type="$2"
    shift 2
    local cmake_args=() targets=()
    while [ $# -gt 0 ]; do
        if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
        cmake_args+=("$1")
        shift
    done
    # A compiler cache, where the machine has one, makes rebuilds in several checkouts cheap.
    if command -v ccache >/dev/null 2>&1 && [ "${PARKLINE_CCACHE:-1}" != 0 ]; then
        cmake_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "${cmake_args[@]}")
    fi
    cmake -S "$PARKLINE_ROOT" -B "$PARKLINE_ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${cmake_args[@]}" >&2
    local jobs
    # PARKLINE_JOBS caps the build's parallelism on a machine shared with other builds.
    jobs="${PARKLINE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$PARKLINE_ROOT/$dir" -j "$jobs" --target "${targets[@]}" >&2
    else
        cmake --build "$PARKLINE_ROOT/$dir" -j "$jobs" >&2
    fi
}
