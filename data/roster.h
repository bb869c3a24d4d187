// The player roster lookup: finds the caller's game character in the host
// game's player.lst by the caller's BBS user name.
#ifndef ZBX_DATA_ROSTER_H_
#define ZBX_DATA_ROSTER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Reads player.lst (waiting up to 10 s while another process holds it) into
// a table sized to the file and searches it in file order for door_sys_name:
// letters A-Z/a-z compare without case, every other byte must be equal, and
// nothing is trimmed. The first match sets playerfound to 1 and copies its
// name and bbs_name into current; no match, no file or no records leave the
// caller not found. Sets record_count to the records read. Calls od_kernel()
// after each record and at each step of the search. No memory for the
// table: "\n\rNot enough memory for Player.lst" and the Enter pause.
void r_player_file();

// Whether one player.lst record is the caller's, by r_player_file's rule.
// An empty `key` matches nothing.
bool IsCallersRecord(std::span<const std::byte> record, std::string_view key);

// For the set-up check: whether player.lst in `dir` holds the caller
// `user_name`, read at once without a lock. Says what it found in `about`.
bool RosterHoldsCaller(const std::string& dir, std::string_view user_name,
                       std::string* about);

#endif  // ZBX_DATA_ROSTER_H_
