#!/usr/bin/env bash
# Installs what the project needs on Debian, where missing, with apt-get
# (after apt-get update), through sudo only when not root:
#   scripts/install-deps.sh            the build with its tests (scripts/test.sh;
#                                      chromium and tidy check the web page)
#   scripts/install-deps.sh --package  the release build and its .deb
#                                      (scripts/build-deb.sh): no test libraries
set -euo pipefail
case "${1:-}" in
  "")
    pkgs=(cmake g++ make pkg-config libncurses-dev libvterm-dev libgtest-dev
          libgmock-dev nlohmann-json3-dev tmux faketime python3 groff-base
          chromium tidy) ;;
  --package)
    # `file` and dpkg-shlibdeps (dpkg-dev) work out the package's
    # dependencies; fakeroot gives its files root as owner.
    pkgs=(cmake g++ make pkg-config libncurses-dev nlohmann-json3-dev python3
          file dpkg-dev fakeroot) ;;
  *)
    echo "usage: $0 [--package]" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: missing ${missing[*]}; as root, run:" >&2
    echo "  apt-get update && apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd="sudo"
fi
echo "Installing ${missing[*]}" >&2
$sudo_cmd apt-get update >&2
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}" >&2
