#!/bin/sh
# Adds one character to player.lst for callers who come without a BBS
# (inetd, xinetd, systemd, sshd): the game name "Guest" for the BBS name
# "Guest Pilot" that zbx-telnet.sh and zbx-ssh.sh give with -USERNAME. The
# door reads only those two fields of the 397-byte record; the game's other
# fields are left empty. Run it in the door directory:
#   cd /bbs/doors/zbx && sh /usr/share/doc/zbx/examples/add-guest-character.sh
set -e
file=${1:-player.lst}
zeros() { head -c "$1" /dev/zero; }
{
  zeros 5                      # on_now
  printf 'Guest'; zeros 26     # name, 31 bytes
  printf 'Guest Pilot'; zeros 26  # bbs_name, 37 bytes
  zeros 324                    # the game's own fields
} >> "$file"
