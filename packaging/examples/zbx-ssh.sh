#!/bin/sh
# The door behind sshd's ForceCommand (sshd_config.zbx): a stdio door on the
# session's pseudo-terminal. No BBS, no drop file: the caller is the guest
# of -USERNAME, which must be a character in player.lst
# (add-guest-character.sh makes one). No BBS translates either, and ssh
# callers are nearly all on UTF-8 terminals: -UTF8 (or CharacterSet AUTO in
# door.cfg). Copy to /bbs/doors/zbx/zbx-ssh.sh.
cd /bbs/doors/zbx || exit 1
exec /usr/bin/zbx -STDIO -UTF8 -B 38400 -P 1 -TIMELEFT 45 -USERNAME Guest Pilot
