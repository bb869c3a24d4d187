#!/usr/bin/env bash
# Builds the door and the profile tool once with clang-tidy on every source
# (.clang-tidy says which checks; each finding stops the build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v clang-tidy >/dev/null && ! command -v clang-tidy-14 >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y clang-tidy
fi
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DZBX_CLANG_TIDY=ON \
      -DZBX_TESTS=OFF >/dev/null
cmake --build build-tidy -j"$(nproc)"
