#!/usr/bin/env bash
# Builds the door as Debian builds packages (release, hardened) and makes
# build-deb/zbx_<version>_<arch>.deb with CPack; runs lintian on it when
# lintian is installed. Installs what it needs first (install-deps.sh
# --package). Not part of scripts/test.sh: it is a second, full build.
# tests/package/deb_test.sh installs, runs and removes the package, and
# tests/package/fresh_debian_test.sh runs this script on a bare Debian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
flags="-O2 -g -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection"
mkdir -p build-deb
# Quiet when it works; all of cmake's own words when it does not.
if ! cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DZBX_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" \
      >build-deb/configure.log 2>&1; then
  cat build-deb/configure.log >&2
  echo "build-deb.sh: configuring failed (above; also in build-deb/configure.log)" >&2
  exit 1
fi
cmake --build build-deb -j8
if ! (cd build-deb && fakeroot cpack -G DEB >cpack.log 2>&1); then
  cat build-deb/cpack.log >&2
  echo "build-deb.sh: packaging failed (above; also in build-deb/cpack.log)" >&2
  exit 1
fi
deb=$(ls build-deb/zbx_*.deb)
echo "$deb"
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" || true
fi
