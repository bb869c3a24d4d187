#!/bin/sh
# The door on its own behind inetd, xinetd or systemd-socket-activate: the
# caller's telnet connection is on standard input and output, and the door
# is the telnet end (-HANDLE 0). There is no BBS and no drop file, so every
# caller is the guest named with -USERNAME: a character of that name must be
# in player.lst (add-guest-character.sh makes one). No BBS translates here:
# CharacterSet AUTO in door.cfg lets the door ask each caller's terminal.
# Copy to /bbs/doors/zbx/zbx-telnet.sh; the super-servers cannot set a
# working directory, so this script does.
cd /bbs/doors/zbx || exit 1
exec /usr/bin/zbx -HANDLE 0 -B 38400 -P 1 -TIMELEFT 45 -USERNAME Guest Pilot
