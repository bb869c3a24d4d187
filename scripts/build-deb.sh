#!/usr/bin/env bash
# Builds the door as Debian builds packages (release, hardened) and makes
# build-deb/zbx_<version>_<arch>.deb with CPack; runs lintian on it when
# lintian is installed. Not part of scripts/test.sh: it is a second, full
# build. tests/package/deb_test.sh installs, runs and removes the package.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in dpkg-dev fakeroot; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || {
    echo "build-deb.sh needs $p: sudo apt-get install $p" >&2; exit 1; }
done
flags="-O2 -g -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DZBX_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build build-deb -j8
(cd build-deb && fakeroot cpack -G DEB >/dev/null)
deb=$(ls build-deb/zbx_*.deb)
echo "$deb"
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" || true
fi
