#!/usr/bin/env bash
# Checks the includes against layers.txt, builds the door and its tests with
# sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
python3 scripts/check_includes.py
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZBX_SANITIZE=ON \
      -DZBX_WERROR="$werror" >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" </dev/null
