// `init`: a door directory made ready for the BBS's user, so the sysop does
// not copy and chown by hand: the screen files and the sample door.cfg from
// the installed package, an empty profile.lst, all owned by that user and
// the user's group, the directory group-writable and setgid (files made in
// it later keep the group, so every node's user can save).
#ifndef ZBX_TOOLS_PROFILES_DOOR_SETUP_H_
#define ZBX_TOOLS_PROFILES_DOOR_SETUP_H_

#include <string>
#include <vector>

#include "tools/profiles/tool_context.h"

namespace profiles_tool {

// Where the package installs the screen files and door.cfg.
const std::string& InstalledShareDir();

// init DIR [--user USER] [--from SHARE] [--force]. Refuses a directory
// that already holds any of the files unless --force, which replaces the
// screen files and door.cfg and never touches an existing profile.lst or
// player.lst. Only root can set up for another user.
int Init(Context& c, const std::vector<std::string>& args);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_DOOR_SETUP_H_
