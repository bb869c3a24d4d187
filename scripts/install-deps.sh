#!/usr/bin/env bash
# Installs what the door and its tests need on Debian, where missing.
set -euo pipefail
pkgs=(cmake g++ make pkg-config libncurses-dev libvterm-dev libgtest-dev
      libgmock-dev tmux faketime python3 groff-base chromium tidy)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
