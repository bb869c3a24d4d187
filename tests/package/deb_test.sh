#!/usr/bin/env bash
# The Debian package end to end, run on demand (not by scripts/test.sh: it
# builds a second, release tree and installs into the system):
#   1. builds build-deb/zbx_*.deb (scripts/build-deb.sh) unless given one;
#   2. installs it into an empty root (dpkg --root) and checks the layout,
#      then removes it there and checks that nothing is left;
#   3. installs it on this machine (dpkg -i), runs `zbx -CHECK` and a
#      caller from the installed layout, `zbx-profiles` on the result and
#      `man zbx`, then removes it (dpkg -r) and checks nothing is left.
# Needs root (or sudo) for step 3. Prints PASS or the first failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-}
if [ -z "$deb" ]; then
  scripts/build-deb.sh >/dev/null
  deb=$(ls build-deb/zbx_*.deb)
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected_files="usr/bin/zbx
usr/bin/zbx-profiles
usr/share/doc/zbx/README.md
usr/share/doc/zbx/bbs-recipes.md
usr/share/doc/zbx/changelog.gz
usr/share/doc/zbx/copyright
usr/share/doc/zbx/examples/add-guest-character.sh
usr/share/doc/zbx/examples/enigma-doors.hjson
usr/share/doc/zbx/examples/sshd_config.zbx
usr/share/doc/zbx/examples/synchronet-xtrn.ini
usr/share/doc/zbx/examples/xinetd.zbx
usr/share/doc/zbx/examples/zbx-ssh.sh
usr/share/doc/zbx/examples/zbx-telnet.sh
usr/share/doc/zbx/examples/zbx.socket
usr/share/doc/zbx/examples/zbx@.service
usr/share/man/man1/zbx-profiles.1.gz
usr/share/man/man1/zbx.1.gz
usr/share/zbx/door.cfg
usr/share/zbx/player.lst
usr/share/zbx/pr.ans
usr/share/zbx/prhelp.ans
usr/share/zbx/prline.ans
usr/share/zbx/prline2.ans
usr/share/zbx/profile.ans
usr/share/zbx/profile.lst
usr/share/zbx/propen.ans"

# --- 2. An empty root with nothing but dpkg's database.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no libc to satisfy the dependencies; the files are the point.
$sudo_cmd dpkg --root="$root" --force-depends --force-script-chrootless \
  -i "$deb" >/dev/null 2>&1
export LC_ALL=C
expected_files=$(echo "$expected_files" | sort)
got=$(cd "$root" && find usr -type f | sort)
[ "$got" = "$expected_files" ] || fail "files in the clean root differ:
$(diff <(echo "$expected_files") <(echo "$got"))"
"$root/usr/bin/zbx-profiles" --help | grep -q "Usage: zbx-profiles" \
  || fail "zbx-profiles from the clean root does not run"
$sudo_cmd dpkg --root="$root" --force-depends --force-script-chrootless \
  -r zbx >/dev/null
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path ./var -not -path ./var/lib | sort)
[ -z "$left" ] || fail "left in the clean root after removal: $left"
echo "clean root: installed, ran, removed, nothing left"

# --- 3. This machine.
[ ! -e /usr/bin/zbx ] || fail "/usr/bin/zbx exists already; remove it first"
$sudo_cmd dpkg -i "$deb" >/dev/null
removed=0
cleanup() { [ "$removed" = 1 ] || $sudo_cmd dpkg -r zbx >/dev/null 2>&1 || true; }
trap 'cleanup; rm -rf "$work"' EXIT
[ "$(dpkg-query -W -f='${Status}' zbx)" = "install ok installed" ] \
  || fail "dpkg does not list zbx as installed"
man -w zbx >/dev/null && man -w zbx-profiles >/dev/null || fail "no man pages"
MANWIDTH=80 man zbx 2>/dev/null | grep -q -- "-CHECK" || fail "man zbx lacks -CHECK"

door="$work/door"
mkdir -p "$door/node1"
cp /usr/share/zbx/* "$door/"
printf 'DoorDir %s\n' "$door" >> "$door/door.cfg"
printf 'Nova Reyes\r\n1\r\n38400\r\n45\r\nG\r\n' > "$door/node1/DOOR.SYS"
cd "$door"
check=$(setsid zbx -CHECK -STDIO -D node1/ </dev/null) \
  || fail "zbx -CHECK says the door would not start:
$check"
echo "$check" | grep -q "would start for a caller" || fail "-CHECK: $check"
echo "$check" | grep -q "Configuration: $door/door.cfg (" || fail "-CHECK: $check"
echo "$check" | grep -q 'Caller: "Nova Reyes"' || fail "-CHECK: $check"
echo "zbx -CHECK from the installed layout: would start"

# A caller on standard input/output: splash, title, profile screen, quit.
(sleep 1; printf ' '; sleep 1; printf ' '; sleep 2; printf 'q'; sleep 3) |
  setsid zbx -STDIO -D node1/ > "$work/caller.out" 2>&1 && status=0 || status=$?
[ "$status" = 0 ] || fail "the caller's run ended with $status"
grep -q "Take care!" "$work/caller.out" || fail "no farewell in the caller's run"
grep -q "Exiting door" "$door/ZBX.LOG" 2>/dev/null || grep -qa "Exiting" ZBX.LOG \
  || fail "no log entry"
zbx-profiles check >/dev/null || fail "zbx-profiles check finds problems in the demo store"
zbx-profiles list | grep -q "Vela Starling" || fail "zbx-profiles list"
echo "a caller from the installed layout: splash, profiles, farewell, exit 0"

cd /
$sudo_cmd dpkg -r zbx >/dev/null
removed=1
[ "$(dpkg-query -W -f='${Status}' zbx 2>/dev/null || true)" != "install ok installed" ] \
  || fail "still installed"
for f in $expected_files; do
  [ ! -e "/$f" ] || fail "/$f is left after dpkg -r"
done
[ ! -d /usr/share/zbx ] || fail "/usr/share/zbx is left"
[ ! -d /usr/share/doc/zbx ] || fail "/usr/share/doc/zbx is left"
echo "dpkg -r: nothing left"
echo PASS
