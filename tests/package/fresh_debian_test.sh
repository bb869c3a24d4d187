#!/usr/bin/env bash
# scripts/build-deb.sh on a bare Debian, run on demand (not by scripts/test.sh
# or ctest: it needs root and Debian's package archive, and takes minutes):
#   1. debootstrap (installed when missing) makes a minimal Debian root of
#      this machine's release in a scratch folder: no compiler, no cmake,
#      no python3, no sudo;
#   2. the files git knows of this tree are copied into it;
#   3. scripts/build-deb.sh runs there as root: it must install what it
#      needs by itself, suggest no sudo, and make the .deb;
#   4. the .deb installs there (apt-get install ./zbx_*.deb, which brings
#      its dependencies) and `zbx --version`, `zbx-profiles --version` and
#      `zbx -CHECK` on the shipped files run.
# Prints PASS, or FAIL and the first failure; SKIP and why when it cannot
# run here. Keeps the root for a look when ZBX_KEEP_ROOT=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap and chroot)"
. /etc/os-release
suite=${VERSION_CODENAME:-}
[ -n "$suite" ] || skip "not a Debian release with a codename"
# The archive this machine's apt uses.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
           2>/dev/null | grep -v security | head -n1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' \
                               /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
if ! command -v debootstrap >/dev/null; then
  apt-get update >/dev/null && apt-get install -y debootstrap >/dev/null \
    || skip "debootstrap cannot be installed"
fi

work=$(mktemp -d)
root="$work/root"
cleanup() {
  for m in dev/pts dev proc; do
    mountpoint -q "$root/$m" 2>/dev/null && umount -l "$root/$m"
  done
  if [ "${ZBX_KEEP_ROOT:-}" = 1 ]; then echo "root kept: $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT

echo "debootstrap $suite from $mirror ..."
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
  || { tail -n 20 "$work/debootstrap.log"; skip "debootstrap failed (no archive?)"; }
for tool in cmake g++ python3 pkg-config sudo file; do
  [ ! -e "$root/usr/bin/$tool" ] || fail "the bare root already has $tool"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

mkdir -p "$root/src/zbx"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/src/zbx"

echo "scripts/build-deb.sh in the bare root ..."
if ! chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
       LANG=C.UTF-8 bash -c 'cd /src/zbx && scripts/build-deb.sh' \
       >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  fail "scripts/build-deb.sh failed in the bare root"
fi
! grep -qi 'sudo' "$work/build.log" || fail "build-deb.sh suggested sudo to root:
$(grep -i sudo "$work/build.log")"
deb=$(cd "$root/src/zbx" && ls build-deb/zbx_*.deb) || fail "no .deb made"
echo "made $deb"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  bash -c "cd /src/zbx && DEBIAN_FRONTEND=noninteractive apt-get install -y ./$deb" \
  >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; fail "the .deb does not install"; }
run() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 bash -c "$1"
}
run 'zbx --version' | grep -q '^Zembrayl 32 bit IGM - Profile ' \
  || fail "zbx --version from the package"
run 'zbx-profiles --version' | grep -q '^zbx-profiles ' \
  || fail "zbx-profiles --version from the package"
run 'mkdir -p /bbs/door/node1 && cd /bbs/door && cp /usr/share/zbx/* . &&
     printf "Nova Reyes\r\n1\r\n38400\r\n45\r\nG\r\n" > node1/DOOR.SYS &&
     zbx -CHECK -STDIO -D node1/ </dev/null' >"$work/check.log" 2>&1 \
  || { cat "$work/check.log" >&2; fail "zbx -CHECK in the bare root"; }
echo "PASS: build-deb.sh on a bare $suite installed what it needed, built, packaged; the package installs and runs"
