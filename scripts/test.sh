#!/usr/bin/env bash
# Builds the release build (game, tests and benchmarks) into build/release and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
parkline_install_packages
parkline_build build/release Release
cd "$PARKLINE_ROOT/build/release"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
