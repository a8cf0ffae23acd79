#!/usr/bin/env bash
# Builds the game into build/release and runs it with the options given. The folder is
# configured exactly as scripts/test.sh configures it, so running one after the other
# neither reconfigures nor rebuilds; only the game's own target is built here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
parkline_install_packages
parkline_build build/release Release -- parkline
exec "$PARKLINE_ROOT/build/release/parkline" "$@"
