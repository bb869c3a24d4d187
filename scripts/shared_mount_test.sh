#!/usr/bin/env bash
# Doors on two machines sharing the door directory over a network file
# system: a GlusterFS volume of one brick on this machine, mounted twice
# through FUSE (each mount its own client, as another machine would be), and
# the end-to-end test that runs doors on both mounts saving at once.
#
# Needs root, /dev/fuse and build-test/tests/door_tests (scripts/test.sh
# builds it). Installs glusterfs-server and glusterfs-client when missing.
# Where it cannot run it says why and exits 0; a failing test exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)
tests="$root_dir/build-test/tests/door_tests"

skip() {
  echo "shared-mount test skipped: $*"
  exit 0
}

[ "$(id -u)" -eq 0 ] || skip "it needs root (glusterd and FUSE mounts)"
[ -c /dev/fuse ] || skip "there is no /dev/fuse on this machine"
[ -x "$tests" ] || skip "$tests is not built (run scripts/test.sh first)"

missing=()
for p in glusterfs-server glusterfs-client; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  apt-get update -qq >/dev/null || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
    >/dev/null || skip "apt-get could not install ${missing[*]}"
fi

work=$(mktemp -d /var/tmp/zbx-shared-XXXXXX)
volume="zbx$$"
host=$(hostname)
started_glusterd=""
mounted=()

cleanup() {
  set +e
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || umount -l "$m"; done
  gluster --mode=script volume stop "$volume" force >/dev/null 2>&1
  gluster --mode=script volume delete "$volume" >/dev/null 2>&1
  if [ -n "$started_glusterd" ] && [ -f "$work/glusterd.pid" ]; then
    kill "$(cat "$work/glusterd.pid")" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! gluster --mode=script pool list >/dev/null 2>&1; then
  /usr/sbin/glusterd -p "$work/glusterd.pid" --log-file="$work/glusterd.log" \
    || skip "glusterd would not start (see $work/glusterd.log)"
  started_glusterd=yes
  for _ in $(seq 50); do
    gluster --mode=script pool list >/dev/null 2>&1 && break
    sleep 0.2
  done
  gluster --mode=script pool list >/dev/null 2>&1 \
    || skip "glusterd started but does not answer: $(tail -3 "$work/glusterd.log")"
fi

mkdir -p "$work/brick" "$work/a" "$work/b"
gluster --mode=script volume create "$volume" "$host:$work/brick" force \
  >/dev/null || skip "gluster could not create a volume on $host"
gluster --mode=script volume start "$volume" >/dev/null \
  || skip "gluster could not start the volume"
for m in a b; do
  mount -t glusterfs "$host:/$volume" "$work/$m" \
    || skip "the FUSE mount of the volume failed"
  mounted+=("$work/$m")
done
mkdir -p "$work/a/door"
[ -d "$work/b/door" ] || skip "the two mounts do not show the same files"

echo "GlusterFS volume $volume mounted at $work/a and $work/b"
ZBX_SHARED_MOUNTS="$work/a/door:$work/b/door" "$tests" \
  --gtest_filter='SharedMountsE2eTest.*' --gtest_brief=0
