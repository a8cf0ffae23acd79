#!/usr/bin/env bash
# Builds the release build into build/release and runs the game with the options given.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
parkline_install_packages
parkline_build build/release Release -DPARKLINE_TESTS=OFF -DPARKLINE_BENCH=OFF -- parkline
exec "$PARKLINE_ROOT/build/release/parkline" "$@"
