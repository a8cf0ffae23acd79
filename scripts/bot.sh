#!/usr/bin/env bash
# Plays one level with the autoplay bot: scripts/bot.sh LEVEL (a build index or a scene name,
# e.g. 5, Practice3, Mycity). Builds the release game first; prints the result and exits 0
# when the bot wins (in the city: drives its loop for three minutes without losing).
# PARKLINE_BOT_TRACE=1 prints where the car is twice a second.
set -euo pipefail
if [[ $# -lt 1 ]]; then
    echo "usage: scripts/bot.sh LEVEL [more options for the game]" >&2
    exit 2
fi
level="$1"
shift
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
exec "$(dirname "${BASH_SOURCE[0]}")/play.sh" --headless --data-dir "$data" --scene "$level" --bot "$@"
