#!/usr/bin/env bash
# Builds the door and starts it in local mode on a copy of the demo data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --package  # a release build: no test tools
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DZBX_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target zbx >/dev/null
run="$root/build/demo"
mkdir -p "$run"
cp "$root"/assets/*.ans "$root"/assets/player.lst "$run"/
[ -f "$run/profile.lst" ] || cp "$root/assets/profile.lst" "$run/"
cd "$run"
exec "$root/build/zbx" -L "$@"
