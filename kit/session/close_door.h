// The exit procedure every ending goes through, the drop file written back
// among its steps.
#ifndef ZBX_KIT_SESSION_CLOSE_DOOR_H_
#define ZBX_KIT_SESSION_CLOSE_DOOR_H_

namespace kit {

// At exit, after returning to the start-up directory: writes the drop
// file back in its package's format: EXITINFO.BBS patched, DOOR.SYS,
// CHAIN.TXT and the SFDOORS.DAT family rewritten with the time left (the
// cut given back) and security. Other kinds, local mode
// and runs without a drop file write nothing. A new file is renamed over
// the old one, so the BBS never finds a half-written file; where the node
// directory refuses new files the file is rewritten in place instead. A
// failure is noted in the log.
void ODWriteBackDropFile();

// The exit procedure: back to the start-up directory, drop file written
// back, closing log entry, console and channel released. Runs once.
void ODCloseDoor(int exit_code, bool hangup);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CLOSE_DOOR_H_
