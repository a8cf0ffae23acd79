#!/usr/bin/env bash
# The browser build's test: builds build/web (scripts/web.sh), serves it on the loopback,
# plays it in headless Chromium with touch emulation (web/test/browser_test.py) and prints
# the sizes and timings it measured. Screenshots land in build/web-test/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
# Only this test needs a browser and its DevTools client.
PARKLINE_WEB_TEST_PACKAGES=(chromium python3-websocket)
parkline_install_packages "${PARKLINE_WEB_TEST_PACKAGES[@]}"

started=$(date +%s)
# The browser build must leave the native build alone (a play.sh at the same time would
# otherwise find it half rebuilt).
marker="$(mktemp)"
"$root/scripts/web.sh"
built=$(date +%s)
if [ -d "$root/build/release" ] && [ -n "$(find "$root/build/release" -newer "$marker" -print -quit)" ]; then
    echo "web: FAILED: the browser build changed build/release" >&2
    rm -f "$marker"
    exit 1
fi
rm -f "$marker"

web="$root/build/web"

# Debian's python, which has the websocket module, whatever python3 is first on PATH.
status=0
# The native game, for the per-frame comparison, where a native build has made it.
native=()
[ -x "$root/build/release/parkline" ] && native=("$root/build/release/parkline")
/usr/bin/python3 "$root/web/test/browser_test.py" "$web" "$root/build/web-test" "${native[@]}" || status=$?
echo "web: build $((built - started)) s, browser test $(( $(date +%s) - built )) s" >&2
exit $status
